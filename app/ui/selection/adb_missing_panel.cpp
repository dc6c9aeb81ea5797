/*
 * Drives the download of platform-tools from a notice with two exchangeable pages: a button with
 * its source, or a progress bar with its text. m_downloading, m_progress and m_errorText hold the
 * whole state, and showState() copies them to the widgets, so each change of them is followed by a
 * call to it. startDownload() resets them and starts the coroutine, which ends in an error line or
 * in invalidating the devices. Because the panel can be destroyed while the coroutine waits,
 * everything after a suspension goes through a guarded pointer.
 */
#include "ui/selection/adb_missing_panel.h"

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>

#include "core/app_error.h"
#include "state/app_state.h"
#include "ui/controls/app_button.h"
#include "ui/controls/progress_bar.h"
#include "ui/look/palette.h"
#include "ui/look/text_style.h"

const QString AdbMissingPanel::sourcePage =
    QStringLiteral("https://developer.android.com/tools/releases/platform-tools");

namespace {

NoticeBox::Look panelLook() {
    return {QColor::fromRgb(Palette::surface), QColor::fromRgb(Palette::border),
            IconTile::Look{QColor::fromRgb(Palette::warningSoft), 12, Icon::adbMissing, 32,
                           Palette::warning, 12}};
}

// Whole percent of a share; the small allowance keeps 0.57 at 57 despite binary rounding.
int wholePercent(qreal share) { return int(std::floor(share * 100.0 + 1e-9)); }

}  // namespace

AdbMissingPanel::AdbMissingPanel(AppState& state, QWidget* parent)
    : NoticeBox(panelLook(), QStringLiteral("ADB Not Found"),
                QStringLiteral("Android Debug Bridge (ADB) is required to communicate with "
                               "devices. Download it automatically or install Android SDK "
                               "platform-tools manually."),
                parent),
      m_state(state) {
    column()->addSpacing(20);
    // showState() picks pages by index, so the idle page must be added first (0) and the busy page
    // second (1).
    m_action = new QStackedWidget(this);

    auto* idle = new QWidget(m_action);
    auto* idleColumn = new QVBoxLayout(idle);
    idleColumn->setContentsMargins(0, 0, 0, 0);
    idleColumn->setSpacing(8);
    m_download = new AppButton(QStringLiteral("Download ADB"), AppButtonVariant::primary, idle);
    m_download->setLeadingIcon(Icon::download);
    m_download->setAction([this] { startDownload(); });
    idleColumn->addWidget(m_download, 0, Qt::AlignHCenter);
    m_source = TextStyle::caption.makeLabel(QStringLiteral("Source: ") + sourcePage, idle);
    m_source->setAlignment(Qt::AlignHCenter);
    idleColumn->addWidget(m_source);
    m_action->addWidget(idle);

    auto* busy = new QWidget(m_action);
    auto* busyColumn = new QVBoxLayout(busy);
    busyColumn->setContentsMargins(32, 0, 32, 0);
    busyColumn->setSpacing(8);
    m_bar = new ProgressBar(8, busy);
    busyColumn->addWidget(m_bar);
    m_progressText = TextStyle::bodySmall.makeLabel(QString(), busy);
    m_progressText->setAlignment(Qt::AlignHCenter);
    busyColumn->addWidget(m_progressText);
    // The stack gives both pages the same area; the stretch takes the spare height and keeps the
    // bar and its text together at the top.
    busyColumn->addStretch();
    m_action->addWidget(busy);
    column()->addWidget(m_action);

    m_errorBlock = new QWidget(this);
    auto* errorColumn = new QVBoxLayout(m_errorBlock);
    errorColumn->setContentsMargins(0, 12, 0, 0);
    m_error = TextStyle::bodySmall.withColour(Palette::danger).makeLabel(QString(), m_errorBlock);
    m_error->setAlignment(Qt::AlignHCenter);
    m_error->setWordWrap(true);
    errorColumn->addWidget(m_error);
    column()->addWidget(m_errorBlock);
    // Must come last, as it touches the bar, both labels and the error block.
    showState();
}

QString AdbMissingPanel::sourceLine() const { return m_source->text(); }

QString AdbMissingPanel::progressText() const { return m_progressText->text(); }

QString AdbMissingPanel::shownError() const {
    // isHidden() reports only an explicit hide. isVisible() would also be false while the panel
    // itself isn't on screen, and the error would seem absent.
    return m_errorBlock->isHidden() ? QString() : m_error->text();
}

void AdbMissingPanel::startDownload() {
    m_downloading = true;
    m_errorText.reset();
    m_progress = 0;
    showState();
    // The returned task is dropped: a QCoro coroutine starts at once and goes on without anyone
    // awaiting it. It therefore has to handle failures itself.
    download();
}

QCoro::Task<> AdbMissingPanel::download() {
    // The panel may be gone whenever the download comes back; the state outlives it.
    QPointer<AdbMissingPanel> self(this);
    // Taken before the first suspension, because afterwards m_state could be read through a
    // destroyed panel.
    AppState& state = m_state;
    // Named, not a temporary in the awaited expression: GCC 12 mishandles those.
    PlatformToolsDownloader::Progress onProgress = [self](qint64 received, qint64 total) {
        // Without a known total there is no share to compute, and a zero would be a divisor.
        // m_progress then stays as it was, at 0 if no total has come yet.
        if (!self || total <= 0) return;
        self->m_progress = qreal(received) / qreal(total);
        self->showState();
    };
    std::optional<QString> path;
    try {
        path = co_await state.adbBinaryManagerCell.get().downloadAndExtract(onProgress);
    } catch (const std::exception& error) {
        if (!self) co_return;
        self->m_downloading = false;
        // The leading :: is needed: inside the class the plain name finds the member errorText(),
        // which takes no argument.
        self->m_errorText = QStringLiteral("Download error: ") + ::errorText(error);
        self->showState();
        co_return;
    }
    if (!self) co_return;
    // A download can also fail without an exception, by returning no path; it gets its own
    // message.
    if (!path) {
        self->m_downloading = false;
        self->m_errorText = QStringLiteral("Download failed. Try manual install.");
        self->showState();
        co_return;
    }
    // Reading the devices again reads the ADB path again as well.
    state.devicesCell.invalidate();
    // Invalidating can make listeners rebuild the list and delete this panel, so the pointer is
    // tested once more.
    if (!self) co_return;
    self->m_downloading = false;
    self->showState();
}

void AdbMissingPanel::showState() {
    m_action->setCurrentIndex(m_downloading ? 1 : 0);
    if (m_downloading) {
        // Zero means no share is known yet, so the bar gets no value and the text no number. A
        // share of 0.25 reads "Downloading... 25%", and 0.004 already reads "Downloading... 0%".
        if (m_progress > 0) {
            m_bar->setValue(m_progress);
            m_progressText->setText(
                QStringLiteral("Downloading... %1%").arg(wholePercent(m_progress)));
        } else {
            m_bar->setValue(std::nullopt);
            m_progressText->setText(QStringLiteral("Downloading..."));
        }
    }
    m_errorBlock->setVisible(m_errorText.has_value());
    m_error->setText(m_errorText.value_or(QString()));
}
