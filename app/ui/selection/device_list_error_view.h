#pragma once

#include "ui/controls/notice_box.h"

class AppButton;

// What the device list shows when reading the devices failed: the error's own text, a title
// that names a missing ADB when that was the failure, and Retry.
class DeviceListErrorView : public NoticeBox {
    Q_OBJECT
public:
    DeviceListErrorView(const QString& errorText, bool adbMissing, std::function<void()> retry,
                        QWidget* parent = nullptr);

    AppButton* retryButton() const { return m_retry; }

private:
    AppButton* m_retry;
};
