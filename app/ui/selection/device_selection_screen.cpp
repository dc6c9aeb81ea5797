/*
 * Lays out the device list, a slot for one hint and the refresh row, and ties them and the Next
 * button to the state. A changed selection sets whether Next acts and which hint is shown; a
 * changed device list sets the two counts of the refresh row. The buttons only emit signals, open
 * the dialog or start the ADB restart, whose result comes back through the same cells.
 */
#include "ui/selection/device_selection_screen.h"

#include <QPointer>
#include <QVBoxLayout>

#include "state/app_state.h"
#include "ui/controls/app_button.h"
#include "ui/controls/hint_box.h"
#include "ui/controls/section_header.h"
#include "ui/controls/step_indicator.h"
#include "ui/look/palette.h"
#include "ui/page/bottom_action_bar.h"
#include "ui/page/cancel_dialog.h"
#include "ui/selection/device_list.h"
#include "ui/selection/refresh_row.h"
#include "ui/selection/status_look.h"

DeviceSelectionScreen::DeviceSelectionScreen(AppState& state, QWidget* parent)
    : WizardPage(QStringLiteral("Device Setup Wizard"), parent), m_state(state) {
    QVBoxLayout* column = body();
    column->addWidget(new StepIndicator(0, this), 0, Qt::AlignHCenter);
    column->addSpacing(32);
    column->addWidget(new SectionHeader(Icon::phone, QStringLiteral("Select Target Device"), this));
    column->addSpacing(16);
    m_deviceList = new DeviceList(m_state, this);
    column->addWidget(m_deviceList);
    column->addSpacing(16);
    // The slot keeps the hint's place between the list and the refresh row. Hidden, it takes no
    // room, so its lower margin leaves no gap when there is no hint.
    m_hintSlot = new QWidget(this);
    auto* hintColumn = new QVBoxLayout(m_hintSlot);
    hintColumn->setContentsMargins(0, 0, 0, 12);  // every hint is followed by 12 units
    m_hintSlot->hide();
    column->addWidget(m_hintSlot);
    m_refreshRow =
        new RefreshRow([this] { refreshWithRestart(); }, [this] { provisionAll(); }, this);
    column->addWidget(m_refreshRow);

    m_cancel = new AppButton(QStringLiteral("Cancel"), AppButtonVariant::secondary, this);
    m_cancel->setAction([this] { openCancelDialog(); });
    m_next = new AppButton(QStringLiteral("Next"), AppButtonVariant::primary, this);
    m_next->setTrailingIcon(Icon::forward);
    setActionBar(new BottomActionBar(m_cancel, m_next, 20, this));

    m_selectionWatch = m_state.selectedDeviceCell.watch();
    connect(&m_state.selectedDeviceCell, &Cell::changed, this,
            &DeviceSelectionScreen::followSelection);
    connect(&m_state.devicesCell, &Cell::changed, this, &DeviceSelectionScreen::followDevices);
    // Both calls set the initial state and use Next, the hint slot and the refresh row, so they
    // come after all of these are created.
    followSelection();
    followDevices();
}

void DeviceSelectionScreen::followSelection() {
    const auto& selected = m_state.selectedDeviceCell.get();
    const bool ready = selected && StatusLook::of(selected->status).enablesNext;
    // An empty action is what disables Next.
    m_next->setAction(ready ? [this] { next(); } : AppButton::Action());

    // The old hint is removed on every change, before the early return below, so no hint outlives
    // the selection it was about.
    if (m_hint) {
        m_hintSlot->layout()->removeWidget(m_hint);
        delete m_hint;
        m_hint = nullptr;
    }
    m_hintSlot->hide();
    if (!selected || selected->status == DeviceStatus::online) return;
    // This status gets both an enabled Next and an information hint; the remaining ones get a
    // warning that names the status.
    if (selected->status == DeviceStatus::usbReady) {
        showHint(QStringLiteral("USB detected. Tap Next to verify ADB connection — you may need "
                                "to accept the USB debugging prompt on the target device."),
                 false);
    } else {
        showHint(QStringLiteral("Device is ") + StatusLook::of(selected->status).label +
                     QStringLiteral(". Tap Refresh to reset ADB and trigger the USB debugging "
                                    "prompt on the target device."),
                 true);
    }
}

void DeviceSelectionScreen::showHint(const QString& text, bool warning) {
    m_hint = warning ? new HintBox(Palette::warning, Icon::warning, text, m_hintSlot)
                     : new HintBox(Palette::info, Icon::info, text, m_hintSlot);
    m_hintSlot->layout()->addWidget(m_hint);
    m_hintSlot->show();
}

void DeviceSelectionScreen::followDevices() {
    const auto& devices = m_state.devicesCell.current().value;
    // The first count covers every listed device, the second only the runnable ones among the
    // connected. With three listed and two runnable the row is given 3 and 2; without a value both
    // are 0.
    m_refreshRow->setCount(devices ? int(devices->size()) : 0);
    m_refreshRow->setProvisionAllCount(
        BatchDevice::runnableCount(BatchDevice::connectedOf(devices.value_or(QList<Device>()))));
}

QCoro::Task<> DeviceSelectionScreen::refreshWithRestart() {
    // The steps after the restart belong to the state, not to this screen: they happen even when
    // the screen has gone meanwhile (Cancel), and only the state's own end stops them.
    QPointer<AppState> state(&m_state);
    // Fetched before the wait; after it neither this screen nor m_state may be touched, only the
    // guarded pointer.
    AdbService& service = m_state.servicesCell.get();
    try {
        co_await service.resetConnection();
    } catch (const std::exception&) {
        // A failed restart is not reported: the list is read again all the same.
    }
    if (!state) co_return;
    // Cleared before the new reading, so a device chosen before the restart cannot lead on; it has
    // to be clicked again.
    state->selectedDeviceCell.set(std::nullopt);
    state->devicesCell.invalidate();
}

void DeviceSelectionScreen::next() {
    // Read once more: only a selected device leads on.
    if (!m_state.selectedDeviceCell.get()) return;
    emit deviceChosen();
}

void DeviceSelectionScreen::provisionAll() {
    // Read at the click, so the signal carries the list as it is now. It holds all connected
    // devices, not just the runnable ones counted on the button.
    const auto& devices = m_state.devicesCell.current().value;
    emit provisionAllChosen(BatchDevice::connectedOf(devices.value_or(QList<Device>())));
}

void DeviceSelectionScreen::openCancelDialog() {
    // Only the dialog's callback emits cancelled; opening it leaves the screen as it is.
    auto* dialog = new CancelDialog([this] { emit cancelled(); }, this);
    dialog->open();
}
