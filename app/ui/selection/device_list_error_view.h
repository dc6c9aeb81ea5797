#pragma once

#include "ui/controls/notice_box.h"

class AppButton;

// What the device list shows when reading the devices failed: the error's own text, a title
// that names a missing ADB when the text does, and Retry.
class DeviceListErrorView : public NoticeBox {
    Q_OBJECT
public:
    DeviceListErrorView(const QString& errorText, std::function<void()> retry,
                        QWidget* parent = nullptr);

    // Whether a failure's text says that no ADB was found, in any letter case.
    static bool meansAdbMissing(const QString& errorText);

    AppButton* retryButton() const { return m_retry; }

private:
    AppButton* m_retry;
};
