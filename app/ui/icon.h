#pragma once

// Icons by meaning. Each meaning has exactly one glyph wherever it appears.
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
    autoProvision,  // the provisioning section
    download,       // the update tile and "Download Update"
};
