#pragma once

#include <string>
#include <vector>

#include "zentrova_engine.h"

// What the engine is started with: the three paths of the deployment, relative to the program's
// folder, and the entry arguments in UTF-8. A value type; the engine properties point into it.
class EngineProject {
public:
    // `dataFolder` is the folder beside the program that holds app.so, icudtl.dat and the assets.
    explicit EngineProject(const std::wstring& dataFolder);

    void setEntryArguments(std::vector<std::string> arguments);
    // Valid while this project lives and is not changed.
    ZentrovaEngineProperties properties() const;

private:
    std::string m_assetsPath;
    std::string m_icuDataPath;
    std::string m_modulePath;
    std::vector<std::string> m_entryArguments;
    mutable std::vector<const char*> m_entryArgumentPointers;
};
