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

bool DeviceListErrorView::meansAdbMissing(const QString& errorText) {
    return errorText.toLower().contains(QStringLiteral("adb not found"));
}

DeviceListErrorView::DeviceListErrorView(const QString& errorText, std::function<void()> retry,
                                         QWidget* parent)
    : NoticeBox(
          errorLook(meansAdbMissing(errorText) ? Icon::adbMissing : Icon::alert),
          meansAdbMissing(errorText) ? QStringLiteral("ADB Not Found") : QStringLiteral("Error"),
          errorText, parent) {
    column()->addSpacing(16);
    m_retry = new AppButton(QStringLiteral("Retry"), AppButtonVariant::secondary, this);
    m_retry->setLeadingIcon(Icon::refresh);
    m_retry->setAction(std::move(retry));
    column()->addWidget(m_retry, 0, Qt::AlignHCenter);
}
