#pragma once

#include "adb/shell_result.h"
#include "provisioning/mdm_check_result.h"

// Decides from the answer to "dpm list-owners" whether the agent may be installed: a device
// without owner, or owned by the agent itself, may be provisioned; one whose state cannot be
// read, or that another component owns, may not.
MdmCheckResult evaluateOwnerListing(const ShellResult& listing);

// Whether the answer to "dpm list-owners" names `component` (package/class, which Android may
// shorten to package/.class) as the Device Owner.
bool listsDeviceOwner(const ShellResult& listing, const QString& component);
