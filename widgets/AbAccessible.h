// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QWidget;

// What assistive technology (a screen reader, through Qt's accessibility bridge) sees of the
// instruments, which paint themselves and so show it nothing of their own: each meter and
// readout as its caption with the value it shows, each lamp as its caption with its on/off
// state. The announcements cost one check per change while no accessibility client is
// active; the texts are made only when a client asks for them.

// Registers the instruments' accessible interfaces with Qt, once per process; call before
// the first window is shown.
void InstallInstrumentAccessibility();

// Tells a listening client that the value an analog control shows has changed.
void AnnounceShownValue(QWidget& Control);

// Tells a listening client that a lamp went on or off.
void AnnounceLampState(QWidget& Lamp);
