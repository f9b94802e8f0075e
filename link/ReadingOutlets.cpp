// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/ReadingOutlets.h"

void TReadingOutlets::Hand(const LiveReading& reading) const
{
    for (const Outlet* outlet : {&Displays, &History, &Log}) {
        if (*outlet)
            (*outlet)(reading);
    }
}
