// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Unit7.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QSettings>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include "app/PortFinder.h"
#include "app/ProgramSettings.h"
#include "app/Unit1NC.h"
#include "app/WindowFonts.h"
#include "app/WindowKeys.h"
#include "platform/comm/DevicePath.h"
#include "platform/comm/PortList.h"
#include "platform/comm/TerminalUsers.h"
#include "platform/framework/ApplicationErrors.h"
#include "reconnect/PortReconnector.h"
#include "serial/VaComm.h"
#include "widgets/AbLED.h"

TComPortForm::TComPortForm(TForm1& Form1) : QWidget(&Form1, Qt::Window), FForm1(Form1)
{
    setObjectName("ComPortForm");
    setWindowTitle("COM Port Setup");
    setFont(WindowFont("Tahoma", 11));
    // Room below for the device line, the device list and the reconnection row this
    // platform adds.
    setFixedSize(320, 440);
    // The window is placed at a fixed screen position when it is built. ShowWindow does not move
    // it again.
    move(585, 329);

    ComPortEdit1 = new QSpinBox(this);
    ComPortEdit1->setObjectName("ComPortEdit1");
    ComPortEdit1->setGeometry(64, 47, 49, 29);
    ComPortEdit1->setRange(1, 255);
    ComPortEdit1->setValue(1);
    ComPortEdit1->setFont(WindowFont("Tahoma", 16));

    Button1 = new QPushButton("Open Port", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(152, 44, 97, 38);
    setTabOrder(ComPortEdit1, Button1);

    ComPortLED = new TAbLED(nullptr, this);
    ComPortLED->setObjectName("ComPortLED");
    ComPortLED->SetBounds(104, 101, 81, 33);
    ComPortLED->SetCaption("Port Open");
    ComPortLED->LED().SetHeight(15);
    ComPortLED->LED().SetWidth(15);
    ComPortLED->SetSpacing(5);
    ComPortLED->SetLED_Position(lpLeft);
    ComPortLED->SetMode(mIndicator);
    ComPortLED->Font().SetName("Tahoma");
    ComPortLED->Font().SetHeight(13);

    DeviceLabel = new QLabel(this);
    DeviceLabel->setObjectName("DeviceLabel");
    DeviceLabel->setGeometry(8, 138, 304, 18);

    // The finder gets the spin box's own bounds. Its first callback sets the number, and that
    // fires textChanged and so UpdateDeviceLabel. The second callback calls UpdateDeviceLabel
    // directly.
    Finder = new PortFinder(
        ComPortEdit1->minimum(), ComPortEdit1->maximum(), [this](int number) { ComPortEdit1->setValue(number); },
        [this] { UpdateDeviceLabel(); }, this);
    Finder->move(0, 160);
    setTabOrder(Button1, Finder->DeviceList);

    // SetUpReconnectRow uses Finder->DeviceList in the tab order, so it must run after the finder
    // is created.
    SetUpReconnectRow();
    connect(Button1, &QPushButton::clicked, this, [this] { GuardedCall([this] { Button1Click(); }); });
    connect(ComPortEdit1, &QSpinBox::textChanged, this, [this] { UpdateDeviceLabel(); });
    UpdateDeviceLabel();
    InstallWindowKeys(*this, Button1);
}

void TComPortForm::ShowWindow()
{
    UpdateDeviceLabel();
    show();
    raise();
    activateWindow();
}

int TComPortForm::ChosenPort() const
{
    bool ok = false;
    // cleanText drops any prefix or suffix. Text that does not convert to a whole number gives
    // port 1.
    const int number = ComPortEdit1->cleanText().trimmed().toInt(&ok);
    return ok ? number : 1;
}

void TComPortForm::UpdateDeviceLabel()
{
    TVaComm& comm = FForm1.VaComm();
    const std::string name = comm::FormatDeviceName(comm.DeviceName(), ChosenPort());
    const std::string path = comm::ResolveDevicePath(name);
    const bool present = comm::DevicePresent(path);
    // A device that is present is reported as "a session's terminal" when comm::SessionOn finds it
    // in use; otherwise it is reported as "present".
    const char* state = !present ? "not present" : comm::SessionOn(path) ? "a session's terminal" : "present";
    DeviceLabel->setText(
        QString("%1 opens %2 (%3)").arg(QString::fromStdString(name), QString::fromStdString(path), state));
}

void TComPortForm::Button1Click()
{
    TVaComm& comm = FForm1.VaComm();
    // Any wait for the device ends first, and the port closes before the new number is set. If
    // opening fails, the main window's Online_LED1 is switched off.
    FForm1.Reconnector().Stop();
    comm.Close();
    comm.SetPortNum(ChosenPort());
    comm.Open();
    if (comm.Active())
        ComPortLED->SetChecked(true);
    else
        FForm1.Online_LED1->SetChecked(false);
}

// --- reconnection

namespace {

// This key is stored as [port] reconnect in the program's INI settings file.
constexpr const char* kReconnectKey = "port/reconnect";

}  // namespace

void TComPortForm::SetUpReconnectRow()
{
    ReconnectBox = new QCheckBox("Reconnect when the device returns", this);
    ReconnectBox->setObjectName("ReconnectBox");
    ReconnectBox->setGeometry(8, 390, 210, 20);
    ClosePortButton = new QPushButton("Close Port", this);
    ClosePortButton->setObjectName("ClosePortButton");
    ClosePortButton->setGeometry(224, 388, 88, 24);
    WaitingText = new QLabel(this);
    WaitingText->setObjectName("WaitingText");
    WaitingText->setGeometry(8, 414, 304, 20);
    setTabOrder(Finder->DeviceList, ReconnectBox);
    setTabOrder(ReconnectBox, ClosePortButton);

    // When the key is missing, reconnection is on. The box is set before its toggled signal is
    // connected, so loading the value does not write it back.
    const bool reconnect = QSettings(ProgramSettingsPath(), QSettings::IniFormat).value(kReconnectKey, true).toBool();
    ReconnectBox->setChecked(reconnect);
    FForm1.Reconnector().SetEnabled(reconnect);
    connect(ReconnectBox, &QCheckBox::toggled, this,
            [this](bool checked) { GuardedCall([this, checked] { ReconnectBoxToggled(checked); }); });
    connect(ClosePortButton, &QPushButton::clicked, this, [this] { GuardedCall([this] { ClosePortClick(); }); });
    UpdateReconnectState();
}

void TComPortForm::ReconnectBoxToggled(bool checked)
{
    FForm1.Reconnector().SetEnabled(checked);
    QSettings settings(ProgramSettingsPath(), QSettings::IniFormat);
    settings.setValue(kReconnectKey, checked);
    // sync writes the setting to the file right away.
    settings.sync();
    UpdateReconnectState();
}

void TComPortForm::ClosePortClick()
{
    FForm1.Reconnector().Stop();
    FForm1.VaComm().Close();
}

void TComPortForm::UpdateReconnectState()
{
    const PortReconnector& reconnector = FForm1.Reconnector();
    QString text;
    // When the reconnector is not waiting, the text stays empty and the line is cleared. Any last
    // failure is appended after a colon.
    if (reconnector.Waiting()) {
        text = QString("waiting for the device (%1)").arg(QString::fromStdString(reconnector.AwaitedName()));
        if (!reconnector.LastFailure().empty())
            text += ": " + QString::fromStdString(reconnector.LastFailure());
    }
    WaitingText->setText(text);
    // The tooltip repeats the text, so a line cut off by the 304-px field can still be read in
    // full.
    WaitingText->setToolTip(text);
}
