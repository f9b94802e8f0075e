// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

#include "link/LiveReading.h"

// Where a valid reading goes, each outlet given the same value in the same tick, in this
// order:
// 1. Displays: what the user sees is never behind what is kept. A display may show the
//    value its own way (a unit, a smoothing); that changes nothing kept or logged.
// 2. History: before the log, so that a failing log write cannot take the reading from it.
// 3. Log: last; it decides itself whether a file is open (and reads the clock only then).
// A warm-up reading and a bad reply reach none of them. An outlet left empty is skipped.
struct TReadingOutlets {
    using Outlet = std::function<void(const LiveReading& reading)>;
    Outlet Displays;
    Outlet History;
    Outlet Log;

    // Hands the reading out; an outlet that fails stops the ones after it, and the failure
    // goes on to the caller.
    void Hand(const LiveReading& reading) const;
};
