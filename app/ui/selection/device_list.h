#pragma once

#include <QList>
#include <QWidget>

#include "adb/device.h"
#include "core/async_cell.h"

class AppState;
class DeviceCard;
class QVBoxLayout;

// The device area of the selection screen. It shows exactly one view, chosen from the device
// list and, when no device can be listed, from the ADB path. While a cell that already has a
// value or an error is read again, the view chosen from that earlier result stays.
class DeviceList : public QWidget {
    Q_OBJECT
public:
    enum class View { scanning, error, cards, findingAdb, adbMissing, empty };

    explicit DeviceList(AppState& state, QWidget* parent = nullptr);

    View view() const { return m_view; }
    // The widget of the current view (the cards' container for View::cards).
    QWidget* viewWidget() const { return m_viewWidget; }
    QList<DeviceCard*> cards() const { return m_cards; }

private:
    View chooseView();
    // Whether the listing failed because no ADB could be found: decided by the error's kind.
    static bool adbMissing(const AsyncValue<QList<Device>>& devices);
    // Chooses from the ADB path when no device could be listed.
    View chooseFromAdbPath();
    void follow();
    void followOnce();
    void show(View view);
    QWidget* buildView(View view);
    QWidget* buildCards();
    void followSelection();
    void select(const Device& device);
    void reread();

    AppState& m_state;
    CellWatch m_devicesWatch;
    CellWatch m_adbPathWatch;
    CellWatch m_selectionWatch;
    QVBoxLayout* m_layout;
    View m_view = View::scanning;
    QWidget* m_viewWidget = nullptr;
    // What the current view was built from, so that a redraw rebuilds only on a change.
    QList<Device> m_shownDevices;
    QString m_shownError;
    bool m_shownAdbMissing = false;
    QList<DeviceCard*> m_cards;
    bool m_following = false;
    bool m_followAgain = false;
};
