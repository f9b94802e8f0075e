// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "tests/support/WestonSession.h"

// The compositor this test process started before its application object.
WestonSession& Compositor();
