/*
 * Builds a notice box in the danger colours around the error text and adds a button that runs the
 * owner's retry callback.
 */
#include "ui/selection/device_list_error_view.h"

#include <QVBoxLayout>

#include "ui/controls/app_button.h"
#include "ui/look/palette.h"

namespace {

NoticeBox::Look errorLook(Icon icon) {
    return {QColor::fromRgb(Palette::dangerSoft), Palette::withOpacity(Palette::danger, 0.30),
            IconTile::Look{QColor::fromRgb(Palette::surface), 12, icon, 32, Palette::danger, 12}};
}

}  // namespace

// The flag changes only the icon and the title; the error text is passed on unaltered in both
// cases, so it has to be readable by itself.
DeviceListErrorView::DeviceListErrorView(const QString& errorText, bool adbMissing,
                                         std::function<void()> retry, QWidget* parent)
    : NoticeBox(errorLook(adbMissing ? Icon::adbMissing : Icon::alert),
                adbMissing ? QStringLiteral("ADB Not Found") : QStringLiteral("Error"), errorText,
                parent) {
    column()->addSpacing(16);
    m_retry = new AppButton(QStringLiteral("Retry"), AppButtonVariant::secondary, this);
    m_retry->setLeadingIcon(Icon::refresh);
    m_retry->setAction(std::move(retry));
    column()->addWidget(m_retry, 0, Qt::AlignHCenter);
}
