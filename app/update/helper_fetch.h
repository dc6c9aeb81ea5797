#pragma once

#include <QString>

#include "update/document_fetch.h"

// Fetches in a child process: `program` (the update fetch helper) is given the location and
// writes the answer's Content-Type, a line feed and the body, ending with status 0 only for a
// 200 answer. The network and TLS stacks are loaded there, not in the calling process, and go
// with the child.
DocumentFetch helperFetch(QString program);
