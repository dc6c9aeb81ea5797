/*
 * Turns the data folder into UTF-8 paths joined with backslashes and lends them, with the entry
 * arguments, to the engine as raw pointers. The strings stay owned by the project, so properties()
 * copies no text.
 */
#include "engine_project.h"

#include "utf8.h"

namespace {

// The engine's name for the asset folder inside the data folder.
constexpr char assetFolderName[] = "assets";

}  // namespace

EngineProject::EngineProject(const std::wstring& dataFolder) {
    const std::string base = toUtf8(dataFolder);
    m_assetsPath = base + "\\" + assetFolderName;
    m_icuDataPath = base + "\\icudtl.dat";
    m_modulePath = base + "\\app.so";
}

void EngineProject::setEntryArguments(std::vector<std::string> arguments) {
    m_entryArguments = std::move(arguments);
}

ZentrovaEngineProperties EngineProject::properties() const {
    // Rebuilt on each call, since pointers held by a copied project or left from before
    // setEntryArguments() would refer to other strings.
    m_entryArgumentPointers.clear();
    for (const std::string& argument : m_entryArguments) {
        m_entryArgumentPointers.push_back(argument.c_str());
    }
    ZentrovaEngineProperties properties{};
    properties.assets_path = m_assetsPath.c_str();
    properties.icu_data_path = m_icuDataPath.c_str();
    properties.module_path = m_modulePath.c_str();
    properties.entrypoint_argc = static_cast<int>(m_entryArgumentPointers.size());
    properties.entrypoint_argv = m_entryArgumentPointers.data();
    return properties;
}
