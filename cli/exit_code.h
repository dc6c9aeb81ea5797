#pragma once

// What the program's exit status tells a script.
enum class ExitCode {
    done = 0,            // every device provisioned, or devices/watch ended normally
    failed = 1,          // at least one device was not provisioned
    usage = 2,           // the command line asks for something that cannot be done
    noAdb = 3,           // no usable ADB
    updateRequired = 4,  // a newer release must be installed first
};
