// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDeadlineTimer>
#include <QTimer>

#include <array>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "link/ControllerLink.h"
#include "link/LinkView.h"
#include "link/LiveReading.h"
#include "log/CsvLog.h"
#include "tools/korvant-log/Options.h"
#include "tools/korvant-log/StatusLine.h"

class EVaCommDeviceGone;

class PortReconnector;
class TVaComm;

namespace korvantlog {

// The headless logger: the main window's serial component, link to the controller and CSV
// log without the window. It stands in for the window's displays, keeps what they would
// show for the status line, and decides when the run ends: the duration passed, a stop
// request, or a failure of the port or of the log file. With --reconnect a device that
// goes away is waited for instead, and the run goes on once it is back.
//
// Everything runs on the thread of the Qt event loop, like the window's handlers: the
// 100 ms poll timer, the serial component's deliveries, the status timer, the stops and the
// news of the log. Nothing here waits for the log's medium: the log writes on its own
// thread, and a stop waits for it kStopWait at most.
class TKorvantLogger : public ILinkView {
public:
    // ruleFile: the installed udev rule example, named in the advice on a permission failure.
    TKorvantLogger(Options options, std::optional<std::string> ruleFile);
    ~TKorvantLogger() override;
    TKorvantLogger(const TKorvantLogger&) = delete;
    TKorvantLogger& operator=(const TKorvantLogger&) = delete;

    // Opens the port, then the log, and runs the event loop until the run ends; closes
    // both. Returns the exit code.
    int Run();
    // Ends the run with exit code 0, the log complete, or kExitUnwritten when lines still
    // wait for the medium after kStopWait (Ctrl-C, SIGTERM).
    void RequestStop(const std::string& why);
    static constexpr std::chrono::milliseconds kStopWait{600};

    // ILinkView: what the link reports lands here instead of on meters and lamps.
    void SetOnlineLed(bool checked) override { FStatus.Online = checked; }
    void ShowWarmup(float volts) override;
    void SetTimer1Enabled(bool) override {}

private:
    // The reading outlets: what the meters would show; the log line.
    void ShowReading(const LiveReading& reading);
    void LogReading(const LiveReading& reading);
    void AppendLogLine(const std::array<float, 4>& meters, TDateTime time);
    bool OpenPort();
    void StartLog();
    // A failure of the log's medium, or the reader of standard output gone.
    void LogChanged();
    void FinishLog();
    void ArmStopTimer();
    void PrintStatus();
    // The application's error handler: failures from the poll, the log and the serial
    // deliveries arrive here instead of crossing the event loop.
    void ReportError(const std::string& message, const std::exception_ptr& error);
    void Finish(int exitCode);
    // --reconnect: the loss and the return, each told in one line.
    void DeviceLost(const EVaCommDeviceGone& gone, const std::string& message);
    void ReconnectChanged();

    const Options FOptions;
    const std::optional<std::string> FRuleFile;
    std::unique_ptr<TVaComm> FComm;
    std::unique_ptr<TControllerLink> FLink;
    std::unique_ptr<PortReconnector> FReconnector;
    long long FReturnsTold = 0;
    TCsvLog FLog;
    LiveStatus FStatus;
    QTimer FPollTimer;
    QTimer FStatusTimer;
    QTimer FStopTimer;
    QDeadlineTimer FDeadline;
    bool FFinishing = false;
    bool FReaderGone = false;  // the reader of standard output went away
    int FExitCode = kExitOk;
};

}  // namespace korvantlog
