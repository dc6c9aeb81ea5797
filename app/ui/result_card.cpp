#include "ui/result_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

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
        QLabel* label = TextStyle{12, 400, Palette::textSecondary}.makeLabel(text, this);
        label->setFont(AppFonts::monospace(12, 400));
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setCursor(Qt::IBeamCursor);
        label->setAccessibleName(text);
        layout->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgb(Palette::surface));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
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

void ResultCard::addContent(int spacing, QWidget* content) {
    m_column->addSpacing(spacing);
    m_column->addWidget(content);
}

ResultCard* ResultCard::success(const std::optional<QString>& serial,
                                const std::optional<QString>& imei, QWidget* parent) {
    auto* card = new ResultCard(Palette::positive, Icon::checkCircle,
                                QStringLiteral("Provisioning Complete!"), parent);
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
    card->addContent(12, new ErrorTextBox(told ? *error : QStringLiteral("Unknown error"), card));
    return card;
}

void ResultCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Palette::withOpacity(m_tint, 0.30), 1));
    painter.setBrush(Palette::withOpacity(m_tint, 0.10));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
