// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

class PortFinder;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TAbLED;
class TForm1;

// The COM port window: the port number and "Open Port", the only place that opens the
// serial port. Below them it shows which device the number opens and whether the device is
// there, and lists the serial devices present: choosing one sets the number. At the bottom:
// whether the port reopens by itself when its device returns (kept in the program's
// settings file as [port] reconnect), "Close Port", and what the port waits for.
class TComPortForm : public QWidget {
public:
    explicit TComPortForm(TForm1& Form1);

    QSpinBox* ComPortEdit1 = nullptr;
    QPushButton* Button1 = nullptr;
    TAbLED* ComPortLED = nullptr;
    QLabel* DeviceLabel = nullptr;
    PortFinder* Finder = nullptr;
    QCheckBox* ReconnectBox = nullptr;
    QPushButton* ClosePortButton = nullptr;
    QLabel* WaitingText = nullptr;

    // Shows the window at its place (or brings it forward).
    void ShowWindow();
    // "Open Port": closes the port, takes the number (text that is not a whole number
    // counts as 1) and opens it.
    void Button1Click();
    // Shows the device the number in the box opens.
    void UpdateDeviceLabel();
    // "Close Port": ends a wait for the device and closes the port.
    void ClosePortClick();
    // Shows whether the port waits for its device.
    void UpdateReconnectState();

private:
    int ChosenPort() const;
    void SetUpReconnectRow();
    void ReconnectBoxToggled(bool checked);

    TForm1& FForm1;
};
