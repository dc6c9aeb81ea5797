#pragma once

#include <QString>
#include <optional>

// Whether a device may be provisioned, judged from its owner listing.
struct MdmCheckResult {
    bool canProvision = false;
    std::optional<QString> ownerComponent;
    std::optional<QString> error;

    static MdmCheckResult allowed(std::optional<QString> ownerComponent = {});
    static MdmCheckResult refused(QString error, std::optional<QString> ownerComponent = {});

    QString toString() const;
};
