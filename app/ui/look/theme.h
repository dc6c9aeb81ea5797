#pragma once

#include <QPalette>
#include <QString>

// The application's one light look. Applied to the whole application, so that dialogs and
// anything drawn by the toolkit follow it whatever the system's dark-mode setting.
namespace Theme {
// Loads the fonts from `assetFolder` and installs style, palette and default font.
void apply(const QString& assetFolder);
QPalette palette();
}  // namespace Theme
