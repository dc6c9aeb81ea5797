/*
 * Shows one child widget at a time and keeps it in step with three state cells. A change of the
 * device list or the ADB path runs follow, which chooses a view, compares it with what the present
 * one was built from and rebuilds only on a difference. A change of the selection only updates the
 * existing cards. Clicks travel the other way: a card writes the selection cell and Refresh or
 * Retry invalidates the device cell, and the display follows from the changes those cells report.
 */
#include "ui/selection/device_list.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "adb/adb_errors.h"
#include "state/app_state.h"
#include "ui/controls/spinner.h"
#include "ui/look/palette.h"
#include "ui/look/text_style.h"
#include "ui/selection/adb_missing_panel.h"
#include "ui/selection/device_card.h"
#include "ui/selection/device_list_empty_view.h"
#include "ui/selection/device_list_error_view.h"

namespace {

// The order counts, and lists of different length are unequal. Anything more that a card comes to
// show must be compared here too, or cards keep the old value.
bool sameDevices(const QList<Device>& a, const QList<Device>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Device& x, const Device& y) {
        return x.deviceId == y.deviceId && x.serial == y.serial && x.status == y.status;
    });
}

QWidget* scanningView(QWidget* parent) {
    auto* view = new QWidget(parent);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 40, 0, 40);
    column->setSpacing(16);
    column->addWidget(new Spinner(32, 3, view), 0, Qt::AlignHCenter);
    column->addWidget(TextStyle{14, 400, Palette::textSecondary}.makeLabel(
                          QStringLiteral("Scanning for devices..."), view),
                      0, Qt::AlignHCenter);
    return view;
}

QWidget* centredSpinner(QWidget* parent) {
    auto* view = new QWidget(parent);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 40, 0, 40);
    column->addWidget(new Spinner(32, 3, view), 0, Qt::AlignCenter);
    return view;
}

}  // namespace

DeviceList::DeviceList(AppState& state, QWidget* parent) : QWidget(parent), m_state(state) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Connected before the watches are taken, because starting a watch may report a change at
    // once.
    connect(&m_state.devicesCell, &Cell::changed, this, &DeviceList::follow);
    connect(&m_state.adbPathCell, &Cell::changed, this, &DeviceList::follow);
    connect(&m_state.selectedDeviceCell, &Cell::changed, this, &DeviceList::followSelection);
    m_selectionWatch = m_state.selectedDeviceCell.watch();
    m_devicesWatch = m_state.devicesCell.watch();
    // Builds the first view even if no cell has reported a change.
    follow();
}

DeviceList::View DeviceList::chooseView() {
    const auto& devices = m_state.devicesCell.current();
    if (!devices.hasContent()) return View::scanning;
    if (devices.error) {
        // A listing that failed for want of ADB offers the download like an empty list does.
        if (adbMissing(devices)) {
            // Here "empty" means that a path was found, yet the listing still failed, so the error
            // is shown. A path still being looked up or not found keeps its own view.
            const View fromPath = chooseFromAdbPath();
            return fromPath == View::empty ? View::error : fromPath;
        }
        // The error view does not depend on the ADB path, so its watch is given up;
        // chooseFromAdbPath can take a new one later.
        m_adbPathWatch.release();
        return View::error;
    }
    if (!devices.value->isEmpty()) {
        m_adbPathWatch.release();
        return View::cards;
    }
    return chooseFromAdbPath();
}

DeviceList::View DeviceList::chooseFromAdbPath() {
    if (!m_state.adbPathCell.isWatched()) m_adbPathWatch = m_state.adbPathCell.watch();
    const auto& path = m_state.adbPathCell.current();
    if (path.isLoading() || !path.hasContent()) return View::findingAdb;
    // A failed lookup and one that found no path end in the same panel. The error is tested first,
    // so the value is read only without one.
    if (path.error || !*path.value) return View::adbMissing;
    return View::empty;
}

void DeviceList::follow() {
    // Watching the ADB path may compute it and report a change at once: follow again after.
    if (m_following) {
        m_followAgain = true;
        return;
    }
    m_following = true;
    do {
        // Cleared before the pass, so that a change reported during it asks for one more. However
        // many arrive, they share that single extra pass, and no view is replaced while another is
        // being built.
        m_followAgain = false;
        followOnce();
    } while (m_followAgain);
    m_following = false;
}

void DeviceList::followOnce() {
    const auto& devices = m_state.devicesCell.current();
    // While the list is read again, the view chosen from its earlier result stays: the ADB path,
    // read again alongside, may answer first and must not turn that result into another view.
    if (devices.isRecomputing() && m_viewWidget) return;
    const View next = chooseView();
    const QList<Device> listed = devices.value.value_or(QList<Device>{});
    const QString error = devices.error.value_or(QString());
    // Cards also compare their devices and errors their text and kind; the other views match by
    // name alone. An unchanged list read again thus keeps its card widgets.
    const bool sameContent = next == m_view && m_viewWidget &&
                             (next != View::cards || sameDevices(listed, m_shownDevices)) &&
                             (next != View::error ||
                              (error == m_shownError && adbMissing(devices) == m_shownAdbMissing));
    if (sameContent) return;
    // Stored before show, because the builders read these members.
    m_shownDevices = listed;
    m_shownError = error;
    m_shownAdbMissing = adbMissing(devices);
    show(next);
}

bool DeviceList::adbMissing(const AsyncValue<QList<Device>>& devices) {
    return devices.failedWith<AdbUnavailableException>();
}

void DeviceList::show(View view) {
    if (m_viewWidget) {
        m_layout->removeWidget(m_viewWidget);
        m_viewWidget->hide();
        // Deletion waits for the event loop, since a click handler of the old view may still be
        // running; hiding takes effect now.
        m_viewWidget->deleteLater();
    }
    // These cards go with their container, so followSelection must not reach them any more.
    m_cards.clear();
    m_view = view;
    m_viewWidget = buildView(view);
    m_layout->addWidget(m_viewWidget);
}

QWidget* DeviceList::buildView(View view) {
    switch (view) {
        case View::scanning:
            return scanningView(this);
        case View::error:
            return new DeviceListErrorView(
                m_shownError, m_shownAdbMissing, [this] { reread(); }, this);
        case View::cards:
            return buildCards();
        case View::findingAdb:
            return centredSpinner(this);
        case View::adbMissing:
            return new AdbMissingPanel(m_state, this);
        case View::empty:
            return new DeviceListEmptyView([this] { reread(); }, this);
    }
    return nullptr;
}

QWidget* DeviceList::buildCards() {
    auto* container = new QWidget(this);
    auto* column = new QVBoxLayout(container);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Matched by serial alone: a selected device that is listed again with another status keeps
    // its mark.
    const auto& selected = m_state.selectedDeviceCell.get();
    for (const Device& device : std::as_const(m_shownDevices)) {
        auto* card = new DeviceCard(
            device, selected && selected->serial == device.serial,
            [this](const Device& clicked) { select(clicked); }, container);
        column->addWidget(card);
        column->addSpacing(8);
        m_cards.append(card);
    }
    return container;
}

// Without the cards view the list is empty and this does nothing.
void DeviceList::followSelection() {
    const auto& selected = m_state.selectedDeviceCell.get();
    for (DeviceCard* card : std::as_const(m_cards)) {
        card->setSelected(selected && selected->serial == card->device().serial);
    }
}

void DeviceList::select(const Device& device) { m_state.selectedDeviceCell.set(device); }

// The present view stays up during the new reading, as followOnce returns early while the cell
// recomputes.
void DeviceList::reread() { m_state.devicesCell.invalidate(); }
