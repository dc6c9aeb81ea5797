/*
 * Turns a batch entry into what one row displays. follow() splits the entry in two: showLook()
 * adjusts the widgets that live as long as the row (status line, spinner, progress bar, colours),
 * while showOutcome() deletes and rebuilds those that exist only after the run has ended. Each
 * half is skipped when its input has not changed, so follow() can be called on every redraw. The
 * phone tile is no widget: paintEvent() draws it into the room that the head layout leaves free at
 * its left.
 */
#include "ui/batch/batch_device_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "provisioning/failure_cause.h"
#include "provisioning/provisioning_step.h"
#include "ui/controls/copyable_value.h"
#include "ui/controls/error_text_box.h"
#include "ui/controls/icon_label.h"
#include "ui/controls/progress_bar.h"
#include "ui/controls/spinner.h"
#include "ui/look/app_fonts.h"
#include "ui/look/icon_font.h"
#include "ui/look/palette.h"
#include "ui/look/text_style.h"

namespace {

using Look = BatchDeviceRow::Look;

constexpr int padding = 12;
constexpr int tileSize = 36;
constexpr int tileGap = 12;
constexpr int markSize = 20;

QRgb tintOf(Look look) {
    switch (look) {
        case Look::running:
            return Palette::brand;
        case Look::provisioned:
            return Palette::positive;
        case Look::failed:
            return Palette::danger;
        case Look::waiting:
        case Look::interrupted:  // the window closes with its runs: no row shows it
            break;
    }
    return Palette::textMuted;
}

// "Waiting...", the status line of the running step, "Provisioned" or "Failed".
QString statusOf(Look look, AutoProvisionStep step) {
    if (look == Look::provisioned) return QStringLiteral("Provisioned");
    if (look == Look::failed) return QStringLiteral("Failed");
    // Both checks are needed: a run can be in the running phase while its step is not a running
    // one, and it then reads as waiting.
    if (look == Look::running && ProvisioningStep::of(step).isRunning()) {
        return ProvisioningStep::of(step).briefStatusLine;
    }
    return QStringLiteral("Waiting...");
}

// A stretch of the row shown or hidden as a whole, with its own margins.
QWidget* makeSpace(QWidget* parent, const QMargins& margins) {
    // The margins belong to the hidden widget, so a hidden stretch takes no height in the row, not
    // even its top margin.
    auto* space = new QWidget(parent);
    auto* column = new QVBoxLayout(space);
    column->setContentsMargins(margins);
    column->setSpacing(10);
    space->hide();
    return space;
}

}  // namespace

BatchDeviceRow::BatchDeviceRow(const QString& serial, QWidget* parent)
    : RoundedBox(QColor::fromRgb(Palette::surface), 10, QColor::fromRgb(Palette::border), parent),
      m_serial(serial),
      m_tint(Palette::textMuted) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(0);

    // The head holds, from left to right, the room for the tile, the texts, the IMEI if there is
    // one, the spinner, and the result mark at the end.
    m_head = new QHBoxLayout;
    m_head->setSpacing(tileGap);
    // The tile is painted; a spacer gets no spacing of the layout after it.
    m_head->addSpacing(tileSize + tileGap);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Together with the stretch after the status line, this keeps the two texts vertically centred
    // when the head is taller than they are.
    texts->addStretch();
    auto* serialLabel = TextStyle{14, 500, Palette::textPrimary}.makeLabel(serial, this);
    serialLabel->setFont(AppFonts::monospace(14, 500));
    serialLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    serialLabel->setCursor(Qt::IBeamCursor);
    texts->addWidget(serialLabel);
    m_status = TextStyle{13, 400, Palette::textSecondary}.makeLabel(QString(), this);
    texts->addWidget(m_status);
    texts->addStretch();
    m_head->addLayout(texts, 1);
    m_spinner = new Spinner(markSize, 2, this);
    m_head->addWidget(m_spinner, 0, Qt::AlignVCenter);
    column->addLayout(m_head);

    // The left margin is 36 + 12 = 48 pixels, the same room the head leaves for the tile, so the
    // bar starts exactly below the texts.
    m_progressSpace = makeSpace(this, {tileSize + tileGap, 10, 0, 0});
    m_bar = new ProgressBar(4, m_progressSpace);
    m_progressSpace->layout()->addWidget(m_bar);
    column->addWidget(m_progressSpace);

    m_detailsSpace = makeSpace(this, {tileSize + tileGap, 12, 0, 0});
    // The cast holds because makeSpace() installs a QVBoxLayout; another layout type there would
    // break it without a compile error.
    m_details = static_cast<QVBoxLayout*>(m_detailsSpace->layout());
    column->addWidget(m_detailsSpace);

    // `m_look` is already `waiting`, but the status label is still empty and so differs from
    // "Waiting...": showLook() therefore does not return early and gives the row its first look.
    showLook(Look::waiting, AutoProvisionStep::idle);
}

QString BatchDeviceRow::statusText() const { return m_status->text(); }

void BatchDeviceRow::follow(const ProvisioningBatch::Entry& entry) {
    const Look look = entry.phase;
    showLook(look, entry.state.step);
    // The IMEI and error are held back until the run has ended, so a change to either during a run
    // rebuilds nothing. When a failed device is retried, the phase changes and the old result is
    // cleared.
    const bool ended = look == Look::provisioned || look == Look::failed;
    const Outcome outcome{look, ended ? entry.state.imei : std::nullopt,
                          ended ? entry.state.error : std::nullopt, entry.device.sharesSerial};
    // `m_outcome` is empty before the first call, and an empty optional differs from any value, so
    // the first entry is always shown.
    if (outcome != m_outcome) showOutcome(outcome);
}

void BatchDeviceRow::showLook(Look look, AutoProvisionStep step) {
    // Every change of any device redraws every row: most of them stay as they are.
    const QString status = statusOf(look, step);
    // The status is compared as well as the look because a run moves through several steps while
    // its look stays `running`. Everything below, the bar's value included, changes only when one
    // of the two does.
    if (look == m_look && status == m_status->text()) return;
    m_look = look;
    m_tint = tintOf(look);
    const bool ended = look == Look::provisioned || look == Look::failed;
    if (ended) {
        setColours(Palette::withOpacity(m_tint, 0.10), Palette::withOpacity(m_tint, 0.30));
    } else {
        setColours(QColor::fromRgb(Palette::surface), QColor::fromRgb(Palette::border));
    }
    m_status->setText(status);
    const TextStyle statusStyle =
        ended ? TextStyle{13, 600, m_tint} : TextStyle{13, 400, Palette::textSecondary};
    statusStyle.applyTo(m_status);
    m_spinner->setVisible(look == Look::running);
    m_progressSpace->setVisible(!ended);
    m_bar->setValue(look == Look::running ? ProvisioningStep::of(step).fraction : 0.0);
    setAccessibleName(m_serial + QStringLiteral(": ") + status);
    // The tile is painted with `m_tint`, so a new tint needs a repaint to become visible.
    update();
}

void BatchDeviceRow::showOutcome(const Outcome& outcome) {
    m_outcome = outcome;
    // Has to come first: the code below assigns new widgets to the same pointers, and the old ones
    // would stay in the row.
    clearOutcome();
    if (outcome.look == Look::provisioned) {
        m_mark = new IconLabel(Icon::checkCircle, markSize, Palette::positive, this);
        if (outcome.imei) {
            m_imei = new CopyableValue(QStringLiteral("IMEI"), *outcome.imei,
                                       QStringLiteral("Copy IMEI of ") + m_serial,
                                       QStringLiteral("IMEI copied"), this);
            connect(m_imei, &CopyableValue::copied, this, &BatchDeviceRow::copied);
            // Inserts before the last item, which is the spinner here because clearOutcome() has
            // removed any mark. With the spacer, texts and spinner the count is 3, so the IMEI
            // goes to index 2; the mark is appended afterwards. Adding another fixed item after
            // the spinner would shift this position.
            m_head->insertWidget(m_head->count() - 1, m_imei, 0, Qt::AlignVCenter);
        }
    } else if (outcome.look == Look::failed) {
        m_mark = new IconLabel(Icon::crossCircle, markSize, Palette::danger, this);
        showFailure(outcome);
    }
    if (m_mark) m_head->addWidget(m_mark, 0, Qt::AlignVCenter);
}

void BatchDeviceRow::showFailure(const Outcome& outcome) {
    // The devices were never asked: the explanation is all there is to say.
    if (outcome.sharesSerial) {
        m_cause = TextStyle::body.withColour(Palette::textPrimary)
                      .makeLabel(BatchDevice::sharedSerialText, this);
    } else if (const auto cause = explainFailure(outcome.error.value_or(QString()))) {
        m_cause =
            TextStyle::body.withColour(Palette::textPrimary).makeLabel(cause->explanation, this);
    }
    if (m_cause) {
        m_cause->setWordWrap(true);
        m_details->addWidget(m_cause);
    }
    if (!outcome.sharesSerial) {
        // An empty text would leave an empty box: it says as little as none.
        const QString error = outcome.error.value_or(QString()).trimmed();
        // The trimmed copy only decides whether there is something to show; the box gets the text
        // with its own spacing. A text of blanks becomes "Unknown error". Reading `*outcome.error`
        // is valid here because a non-empty trimmed text means that the optional has a value.
        m_errorBox =
            new ErrorTextBox(error.isEmpty() ? QStringLiteral("Unknown error") : *outcome.error,
                             true, m_detailsSpace);
        m_details->addWidget(m_errorBox);
    }
    m_detailsSpace->show();
}

void BatchDeviceRow::clearOutcome() {
    // No signal of these leads here, so they can go at once.
    delete m_mark;
    delete m_imei;
    delete m_cause;
    delete m_errorBox;
    m_mark = nullptr;
    m_imei = nullptr;
    m_cause = nullptr;
    m_errorBox = nullptr;
    m_detailsSpace->hide();
}

QRect BatchDeviceRow::tileRect() const {
    const QRect head = m_head->geometry();
    // QRect::center() rounds down for even heights, which the + 1 makes up for: in a head 36 high
    // starting at 12 the centre is 29, and 29 - 18 + 1 = 12 puts the tile at its top edge.
    return {head.left(), head.center().y() - tileSize / 2 + 1, tileSize, tileSize};
}

void BatchDeviceRow::paintEvent(QPaintEvent* event) {
    // The box is painted first because it would otherwise cover the tile.
    RoundedBox::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::withOpacity(m_tint, 0.10));
    const QRect tile = tileRect();
    painter.drawRoundedRect(tile, 8, 8);
    IconFont::paint(painter, Icon::phone, tile, 18, QColor::fromRgb(m_tint));
}
