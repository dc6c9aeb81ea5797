#pragma once

#include <QSslConfiguration>
#include <optional>

#include "update/document_fetch.h"

// Fetches in this process, over Qt's network stack; `tls` lets tests trust their own
// certificate authority (verification always stays on).
DocumentFetch networkFetch(std::optional<QSslConfiguration> tls = std::nullopt);
