/*
 * Composes the result of a run as a tinted card that paints its own background. The factories
 * success() and failure() are the way in: each constructs a card with its heading and then stacks
 * the details under it with addContent(). A failure puts the explanation, when there is one, above
 * the raw error, which sits in a box local to this code. The colour passed to the constructor
 * serves the heading and, through m_tint, the fill and the border.
 */
#include "ui/result_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "provisioning/failure_cause.h"
#include "ui/app_fonts.h"
#include "ui/copyable_value.h"
#include "ui/icon_label.h"
#include "ui/palette.h"
#include "ui/text_style.h"

namespace {

// The error text of a failed run, in a white box, selectable so it can be quoted.
class ErrorTextBox : public QWidget {
public:
    ErrorTextBox(const QString& text, QWidget* parent) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        m_label = TextStyle{12, 400, Palette::textSecondary}.makeLabel(text, this);
        // Set after makeLabel() so that the monospace font replaces the one from the text style.
        m_label->setFont(AppFonts::monospace(12, 400));
        m_label->setWordWrap(true);
        // Selection is by mouse only; the cursor below hints at it, since a label otherwise shows
        // the plain arrow.
        m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_label->setCursor(Qt::IBeamCursor);
        m_label->setAccessibleName(text);
        layout->addWidget(m_label);
    }

    QLabel* label() const { return m_label; }

protected:
    // Painted beneath the label, whose margins of 12 keep the text clear of the corners of radius
    // 8.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgb(Palette::surface));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }

private:
    QLabel* m_label;
};

}  // namespace

ResultCard::ResultCard(QRgb tint, Icon icon, const QString& title, QWidget* parent)
    : QWidget(parent), m_tint(tint), m_title(title) {
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(0);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(12);
    heading->addWidget(new IconLabel(icon, 24, tint, this));
    heading->addWidget(TextStyle{16, 600, tint}.makeLabel(title, this), 1);
    m_column->addLayout(heading);
    setAccessibleName(title);
}

// Spacing and widget are added as a pair, so content that is left out takes its gap with it.
void ResultCard::addContent(int spacing, QWidget* content) {
    m_column->addSpacing(spacing);
    m_column->addWidget(content);
}

ResultCard* ResultCard::success(const std::optional<QString>& serial,
                                const std::optional<QString>& imei, QWidget* parent) {
    auto* card = new ResultCard(Palette::positive, Icon::checkCircle,
                                QStringLiteral("Provisioning Complete!"), parent);
    // Each value is shown on its own terms; with both absent the card is just its heading.
    if (serial) {
        card->addContent(16, new CopyableValue(QStringLiteral("Serial Number"), *serial,
                                               QStringLiteral("Copy serial number"),
                                               QStringLiteral("Serial number copied"), card));
    }
    if (imei) {
        card->addContent(12, new CopyableValue(QStringLiteral("IMEI"), *imei,
                                               QStringLiteral("Copy IMEI"),
                                               QStringLiteral("IMEI copied"), card));
    }
    return card;
}

ResultCard* ResultCard::failure(const std::optional<QString>& error, QWidget* parent) {
    auto* card = new ResultCard(Palette::danger, Icon::alert,
                                QStringLiteral("Provisioning Failed"), parent);
    // An empty text would leave an empty box: it says as little as none.
    const bool told = error && !error->trimmed().isEmpty();
    // A missing or blank error skips the lookup, and *error is not read without a value. When no
    // cause is found, only the error box follows the heading.
    if (const std::optional<FailureCause> cause = told ? explainFailure(*error) : std::nullopt) {
        card->m_cause =
            TextStyle::body.withColour(Palette::textPrimary).makeLabel(cause->explanation, card);
        card->m_cause->setWordWrap(true);
        card->addContent(12, card->m_cause);
    }
    // The error is shown in full even when it has been explained, so the exact words stay
    // available for quoting.
    auto* box = new ErrorTextBox(told ? *error : QStringLiteral("Unknown error"), card);
    card->m_error = box->label();
    card->addContent(12, box);
    return card;
}

void ResultCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Palette::withOpacity(m_tint, 0.30), 1));
    painter.setBrush(Palette::withOpacity(m_tint, 0.10));
    // A pen of width 1 is centred on its path, so the half-unit inset keeps the border inside the
    // widget. On a card 300 wide the path runs from 0.5 to 299.5 and the stroke covers 0 to 300.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
