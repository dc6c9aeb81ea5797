/*
 * Builds the finished card for each of the two outcomes of a run. Both factories call the private
 * constructor, which lays out the icon and title, and then append their own widgets through
 * addContent, so the order of the calls is the order on screen. The fill and the frame are handed
 * to RoundedBox as faint shades of the tint. The widgets get the card as their parent and are
 * destroyed with it.
 */
#include "ui/provisioning/result_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "provisioning/failure_cause.h"
#include "ui/controls/copyable_value.h"
#include "ui/controls/error_text_box.h"
#include "ui/controls/icon_label.h"
#include "ui/look/palette.h"
#include "ui/look/text_style.h"

ResultCard::ResultCard(QRgb tint, Icon icon, const QString& title, QWidget* parent)
    : RoundedBox(Palette::withOpacity(tint, 0.10), 12, Palette::withOpacity(tint, 0.30), parent),
      m_tint(tint),
      m_title(title) {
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

void ResultCard::addContent(int spacing, QWidget* content) {
    m_column->addSpacing(spacing);
    m_column->addWidget(content);
}

ResultCard* ResultCard::success(const std::optional<QString>& serial,
                                const std::optional<QString>& imei, QWidget* parent) {
    auto* card = new ResultCard(Palette::positive, Icon::checkCircle,
                                QStringLiteral("Provisioning Complete!"), parent);
    // The gap belongs to the value, so an absent serial leaves no hole: an IMEI alone sits 12
    // under the heading.
    if (serial) {
        card->addContent(16, new CopyableValue(QStringLiteral("Serial Number"), *serial,
                                               QStringLiteral("Copy serial number"),
                                               QStringLiteral("Serial number copied"), card));
    }
    if (imei) {
        card->addContent(
            12, new CopyableValue(QStringLiteral("IMEI"), *imei, QStringLiteral("Copy IMEI"),
                                  QStringLiteral("IMEI copied"), card));
    }
    return card;
}

ResultCard* ResultCard::failure(const std::optional<QString>& error, QWidget* parent) {
    auto* card =
        new ResultCard(Palette::danger, Icon::alert, QStringLiteral("Provisioning Failed"), parent);
    // An empty text would leave an empty box: it says as little as none.
    const bool told = error && !error->trimmed().isEmpty();
    // The test of told comes first, so *error is read only when it holds a text. Without a cause
    // m_cause stays null, and causeLabel() returns null.
    if (const std::optional<FailureCause> cause = told ? explainFailure(*error) : std::nullopt) {
        card->m_cause =
            TextStyle::body.withColour(Palette::textPrimary).makeLabel(cause->explanation, card);
        card->m_cause->setWordWrap(true);
        card->addContent(12, card->m_cause);
    }
    // The text goes in untrimmed; trimming serves the test alone. An error of two spaces becomes
    // "Unknown error".
    auto* box = new ErrorTextBox(told ? *error : QStringLiteral("Unknown error"), false, card);
    card->m_error = box->label();
    card->addContent(12, box);
    return card;
}
