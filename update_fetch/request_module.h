#pragma once

// The request module (data/update_fetch.so): the part of the fetch helper that needs Qt Network
// and the TLS stack, loaded by the helper's program only when the update host may be reachable.

// The module's entry: the helper's whole run, given the program's arguments; its exit status.
using UpdateRequestEntry = int (*)(int argc, char** argv);
#define ZENTROVA_UPDATE_REQUEST_ENTRY_NAME "zentrova_update_request_main"
