/*
 * Passes a fixed look, title and advice to the notice box and puts one button below them, whose
 * click runs the callback handed in by the owner.
 */
#include "ui/selection/device_list_empty_view.h"

#include <QVBoxLayout>

#include "ui/controls/app_button.h"
#include "ui/look/palette.h"

DeviceListEmptyView::DeviceListEmptyView(std::function<void()> refresh, QWidget* parent)
    : NoticeBox({QColor::fromRgb(Palette::surface), QColor::fromRgb(Palette::border),
                 IconTile::Look{QColor::fromRgb(Palette::surfaceAlt), 12, Icon::noDevice, 32,
                                Palette::textMuted, 12}},
                QStringLiteral("No devices found"),
                QStringLiteral("Connect an Android device via USB and enable USB debugging in "
                               "Developer Options."),
                parent) {
    // The column belongs to the base class, which is already constructed here, so the button lands
    // below its content.
    column()->addSpacing(16);
    m_refresh = new AppButton(QStringLiteral("Refresh"), AppButtonVariant::secondary, this);
    m_refresh->setLeadingIcon(Icon::refresh);
    m_refresh->setAction(std::move(refresh));
    column()->addWidget(m_refresh, 0, Qt::AlignHCenter);
}
