// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/ProgramSettings.h"

#include <cstdlib>

QString ProgramSettingsPath()
{
    // An empty XDG_CONFIG_HOME counts as unset. Without HOME, the path starts at "/.config".
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg)
        return QString::fromLocal8Bit(xdg) + "/korvant/korvant.conf";
    const char* home = std::getenv("HOME");
    return QString::fromLocal8Bit(home ? home : "") + "/.config/korvant/korvant.conf";
}
