// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The program's own settings file, ${XDG_CONFIG_HOME:-$HOME/.config}/korvant/korvant.conf:
// INI, so that several computers can share one. Each window reads and writes its own groups.
QString ProgramSettingsPath();
