#pragma once

#include "ui/controls/notice_box.h"

class AppButton;

// What the device list shows when ADB is there but lists no device, with a Refresh that reads
// the list again.
class DeviceListEmptyView : public NoticeBox {
    Q_OBJECT
public:
    explicit DeviceListEmptyView(std::function<void()> refresh, QWidget* parent = nullptr);

    AppButton* refreshButton() const { return m_refresh; }

private:
    AppButton* m_refresh;
};
