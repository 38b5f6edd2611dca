#pragma once

#include "Preferences.h"

#include <QPalette>

// The colours of every window: the desktop's, or light or dark whatever the desktop says.
// Tavrick sets the palettes itself, so Dark works on a desktop without a platform theme, and
// Theme.qml and the controls follow the application palette.
namespace Appearance {
QPalette lightPalette();
QPalette darkPalette();
// Applies the preference now and at every change of it.
void follow(Preferences& preferences);
} // namespace Appearance
