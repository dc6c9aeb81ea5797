#pragma once

// Icons by meaning. Each meaning has exactly one glyph wherever it appears. The meanings sit
// below every layer, so that a table of what a thing is (a provisioning step) can name its icon;
// only the UI's look draws them.
enum class Icon {
    product,        // the product mark in the header tile
    forward,        // after "Next" and "Continue to Device Selection"
    check,          // done steps, the selected device, "Done"
    refresh,        // every refresh and retry action
    phone,          // a USB device, the selection section
    wireless,       // a device attached over the network
    info,           // information notes and hints
    warning,        // warning hints
    chevronDown,    // a collapsed card
    chevronUp,      // an expanded card
    autoProvision,  // the provisioning section, provisioning all connected devices
    // Device selection and the ADB download:
    noDevice,    // the empty device list
    alert,       // a failed device listing
    adbMissing,  // no usable ADB: the error view and the download panel
    download,    // "Download ADB" and "Download Update"
    // Provisioning:
    extract,      // copying the agent APK out of the assets
    deviceAdmin,  // making the agent the Device Owner
    checkCircle,  // a completed step, a successful run
    crossCircle,  // a failed step
    copy,         // copying a value to the clipboard
    folder,       // opening the folder of the provisioning record
};
