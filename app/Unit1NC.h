// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMainWindow>

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "app/InstrumentSettings.h"
#include "history/ReadingRing.h"
#include "history/ShownReadings.h"
#include "link/ControllerLink.h"
#include "link/LinkView.h"
#include "link/LiveReading.h"
#include "link/ReceiveBuffers.h"
#include "log/CsvLog.h"
#include "platform/framework/ErrorDialog.h"

class QAction;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class TAb270Meter;
class TAbLED;
class TAbValueInd;
class TAboutForm;
class TComPortForm;
class TConfigForm;
class TInstrumentsWindow;
class TTrendWindow;
class TInstrumentAids;
class TObject;
class TVaComm;
class PortReconnector;

// The main window: four lambda meters and readouts, the supply voltage, the online and
// warm-up lamps, the log controls and the menu. It owns the serial component, the two
// 100 ms timers, the link to the controller (which owns the receive buffers and the
// polling) and the log, and shows what the link reports: each valid reading goes to the
// displays, the history and the log, in that order. It is the application's error reporter:
// a vanished serial device closes the port and is reported once, naming the device; the
// port's reconnector then waits for the device and opens the port again when it is back.
//
// Everything runs on the user-interface thread.
class TForm1 : public QMainWindow, public ILinkView {
public:
    TForm1();
    ~TForm1() override;

    // The windows the menu shows; the application creates them after this one.
    TComPortForm* ComPortForm = nullptr;
    TAboutForm* AboutForm = nullptr;
    TConfigForm* ConfigForm = nullptr;
    TTrendWindow* TrendForm = nullptr;
    TInstrumentsWindow* InstrumentsForm = nullptr;

    std::array<TAb270Meter*, 4> Meters{};         // Meter1..Meter4
    std::array<TAbValueInd*, 4> ValueInds{};      // ValueInd1..ValueInd4
    TAbValueInd* VoltsInd1 = nullptr;
    TAbLED* DiskLED = nullptr;
    TAbLED* Online_LED1 = nullptr;
    TAbLED* LED2 = nullptr;
    QFrame* Bevel1 = nullptr;
    QPushButton* LogStartButton = nullptr;
    QPushButton* LogStopButton = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* StaticText2 = nullptr;
    // Says, without a box, that lines wait for a log medium that does not answer.
    QLabel* LogWaitingText = nullptr;
    // Says, without a box, that the port waits for its device, or when it came back.
    QLabel* ConnectionText = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QAction* ComPortMenu = nullptr;
    QAction* Config1 = nullptr;
    QAction* About1 = nullptr;
    QAction* Chart1 = nullptr;  // "Chart", after "About": the trend window
    QAction* Instruments1 = nullptr;  // "Instruments", after "Chart": the tuner's aids
    QAction* ResetPeaks1 = nullptr;  // "Reset Peaks": shown with peak hold

    TVaComm& VaComm() { return *FVaComm1; }
    TControllerLink& Link() { return *FLink; }
    TReceiveBuffers& Buffers() { return FLink->Buffers(); }
    TCsvLog& Log() { return FLog; }
    TErrorDialog& Errors() { return FErrors; }
    PortReconnector& Reconnector() { return *FReconnector; }
    // The readings of the last ten minutes, collected from start-up on.
    const TReadingRing& History() const { return *FHistory; }

    // The mode switch: checked means live polling, clear means configuration mode.
    bool OnlineButtonChecked() const { return FLink->Live(); }
    // Live polling that resumes starts with nothing received.
    void SetOnlineButtonChecked(bool Value) { FLink->SetLive(Value); }
    void SetTimer1Enabled(bool Value) override;

    // Asks for the log file's name; empty when the user cancels. Tests replace it.
    std::function<QString()> AskLogFileName;

    // The handlers of the timers and the port: thin calls into the link.
    void Timer1Timer();
    void Timer2Timer();
    void VaComm1RxChar(TObject* Sender, std::int32_t Count);
    void LogStartClick();
    void LogStopClick();
    void ComPortMenuClick();
    void Config1Click();
    void About1Click();
    void Chart1Click();
    void Instruments1Click();
    // Passes an error on to the message boxes, unless it is a serial device that has gone
    // (EVaCommDeviceGone): then the port is closed and one message names the device.
    void ReportError(const std::string& Message, const std::exception_ptr& Error = nullptr);

    // The tuner's aids on the instruments; applied at once.
    const TInstrumentSettings& Instruments() const { return FInstruments; }
    void SetInstruments(const TInstrumentSettings& settings);
    // The alarms, zones and extremes on the meters and readouts.
    TInstrumentAids& Aids() { return *FAids; }
    // What the meters and readouts show of the readings: the unit and the smoothing.
    const TShownReadings& Shown() const { return FShown; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // ILinkView
    void SetOnlineLed(bool checked) override;
    void ShowWarmup(float volts) override;

private:
    // The reading outlets: the meters, readouts and supply voltage; the log line.
    void ShowReading(const LiveReading& reading);
    // The meters, readouts and trend dressed for the unit and smoothing chosen, showing
    // the same readings anew.
    void ShowUnitAndSmoothing();
    void LogReading(const LiveReading& reading);
    void AppendLogLine(const std::array<float, 4>& meters, TDateTime time);
    void VaComm1Close(TObject* Sender);
    void FormClose();
    void StopLog();
    void UpdateLogControls();
    // The log's thread has news: a failure of the medium, or lines waiting for it.
    void LogChanged();
    QString SaveTextFileDialog1();
    // The reconnector's side: the port opened again as "Open Port" opens it, and what the
    // windows say while it waits and once the device is back.
    void SetUpReconnector();
    void ReopenPort();
    void ReconnectChanged();
    // The tuner's aids: made with the instruments, the menu item and Escape.
    void SetUpAids();
    void ApplyAids(const TInstrumentSettings& settings);

    TErrorDialog FErrors;
    std::unique_ptr<TVaComm> FVaComm1;
    std::unique_ptr<TControllerLink> FLink;
    TCsvLog FLog;
    std::unique_ptr<TReadingRing> FHistory;
    std::unique_ptr<PortReconnector> FReconnector;
    bool FLossTold = false;  // the loss of the open port's device has been reported
    bool FPlaced = false;
    TInstrumentSettings FInstruments;
    std::unique_ptr<TInstrumentAids> FAids;
    TShownReadings FShown;
};
