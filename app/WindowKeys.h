// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QPushButton;
class QWidget;

// Makes a secondary window usable from the keyboard alone: Escape closes (hides) it, and
// Return or Enter presses its default button, shown framed as the default, unless the key
// belongs to the widget that has the focus (a focused button presses itself, an open list
// takes its choice). DefaultButton may be null for a window without one.
void InstallWindowKeys(QWidget& Window, QPushButton* DefaultButton);
