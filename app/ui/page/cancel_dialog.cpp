/*
 * Builds the confirmation dialog and maps its two buttons to QDialog's results: continuing the
 * setup rejects, cancelling it accepts. The callback is tied to acceptance alone, so Escape or
 * closing the window leaves the setup going. The dialog deletes itself when closed, so it must be
 * created with new, and pointers to it or its buttons end with it.
 */
#include "ui/page/cancel_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/look/palette.h"
#include "ui/look/text_style.h"

namespace {

QPushButton* textButton(const QString& label, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(TextStyle::label.font());
    // The text colour comes from the palette, but the hover and pressed tints are written out here
    // and do not follow a change of Palette::brand. Their alpha of 20 and 26 out of 255 is about
    // 8% and 10%.
    button->setStyleSheet(
        QStringLiteral(
            "QPushButton { color: %1; background: transparent; border: none; border-radius: 8px;"
            " padding: 10px 12px; }"
            "QPushButton:hover { background: rgba(61, 138, 90, 20); }"
            "QPushButton:pressed, QPushButton:focus { background: rgba(61, 138, 90, 26); }")
            .arg(QColor::fromRgb(Palette::brand).name()));
    return button;
}

}  // namespace

CancelDialog::CancelDialog(std::function<void()> onCancel, QWidget* parent) : QDialog(parent) {
    const QString title = QStringLiteral("Cancel Setup?");
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    // A copy of the palette with one role changed: Window is the page background elsewhere, and
    // here it becomes the surface colour.
    QPalette surface = palette();
    surface.setColor(QPalette::Window, QColor::fromRgb(Palette::surface));
    setPalette(surface);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(0);
    column->addWidget(TextStyle::title.makeLabel(title, this));
    column->addSpacing(16);
    QLabel* message =
        TextStyle::body.withColour(Palette::textSecondary)
            .makeLabel(QStringLiteral("Are you sure you want to cancel the device setup?"), this);
    message->setWordWrap(true);
    column->addWidget(message);
    column->addSpacing(24);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    // The stretch takes the spare width and pushes both buttons to the right.
    actions->addStretch();
    m_continue = textButton(QStringLiteral("Continue Setup"), this);
    m_cancel = textButton(QStringLiteral("Cancel"), this);
    actions->addWidget(m_continue);
    actions->addWidget(m_cancel);
    column->addLayout(actions);
    setMinimumWidth(400);

    // Enter keeps the setup going unless the other button has the focus.
    m_continue->setDefault(true);
    connect(m_continue, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::accept);
    // The connection owns the callback for as long as the dialog lives. It is called without a
    // test, so it must not be empty.
    connect(this, &QDialog::accepted, this, [onCancel = std::move(onCancel)] { onCancel(); });
}
