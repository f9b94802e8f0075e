// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/korvant-log/Logger.h"

#include <QCoreApplication>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include <unistd.h>

#include "platform/framework/ApplicationErrors.h"
#include "platform/framework/DateTime.h"
#include "platform/comm/DevicePath.h"
#include "platform/framework/Exception.h"
#include "reconnect/PortReconnector.h"
#include "serial/VaComm.h"

namespace korvantlog {

namespace {

// The main window's timer period: one request per tick.
constexpr int kPollInterval = 100;
constexpr int kStatusInterval = 1000;
// Long runs are timed in pieces a QTimer can hold.
constexpr qint64 kLongestWait = 3600 * 1000;

std::string Lines(long long count)
{
    return std::to_string(count) + (count == 1 ? " line" : " lines");
}

void Say(const std::string& text)
{
    std::fprintf(stderr, "korvant-log: %s\n", text.c_str());
    std::fflush(stderr);
}

}  // namespace

TKorvantLogger::TKorvantLogger(Options options, std::optional<std::string> ruleFile)
    : FOptions(std::move(options)), FRuleFile(std::move(ruleFile)), FComm(std::make_unique<TVaComm>(nullptr))
{
    // The line settings of the main window; the port is the name or path as given.
    FComm->SetName("VaComm1");
    FComm->SetBaudrate(br19200);
    FComm->SetDeviceName(DeviceNameTemplate(FOptions.Port));
    FLink = std::make_unique<TControllerLink>(*FComm, *this);
    FLink->Outlets().Displays = [this](const LiveReading& reading) { ShowReading(reading); };
    FLink->Outlets().Log = [this](const LiveReading& reading) { LogReading(reading); };
    FComm->OnRxChar = [this](TObject*, std::int32_t) { FLink->BytesArrived(); };
    FComm->OnOpen = [this](TObject*) {
        FLink->PortOpened();
        FReconnector->PortOpened();
    };
    FReconnector = std::make_unique<PortReconnector>(*FComm, [this] { FComm->Open(); });
    FReconnector->SetEnabled(FOptions.Reconnect);
    FReconnector->OnChange = [this] { ReconnectChanged(); };
    FStatus.Logging = FOptions.Out.has_value();
    FLog.SetOnChange([this] { LogChanged(); });

    FPollTimer.setInterval(kPollInterval);
    QObject::connect(&FPollTimer, &QTimer::timeout, &FPollTimer,
                     [this] { GuardedCall([this] { FLink->LiveTick(); }); });
    FStatusTimer.setInterval(kStatusInterval);
    QObject::connect(&FStatusTimer, &QTimer::timeout, &FStatusTimer, [this] { PrintStatus(); });
    // Until the run starts, and after it ends, a failure is only printed.
    SetApplicationExceptionHandler(Say);
    FStopTimer.setSingleShot(true);
    FStopTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FStopTimer, &QTimer::timeout, &FStopTimer, [this] { ArmStopTimer(); });
}

TKorvantLogger::~TKorvantLogger()
{
    // Deliveries still queued run inside Close; they must find everything they touch.
    GuardedCall([this] { FComm->Close(); });
    SetApplicationExceptionHandler(nullptr);
}

int TKorvantLogger::Run()
{
    if (!OpenPort())
        return kExitPort;
    StartLog();
    std::string what = "reading " + FOptions.Port;
    if (FComm->DevicePath() != FOptions.Port)
        what += " (" + FComm->DevicePath() + ")";
    what += FOptions.Out ? ", logging to " + *FOptions.Out : ", not logging";
    if (FOptions.DurationSeconds) {
        char seconds[32];
        const auto end = std::to_chars(seconds, seconds + sizeof seconds, *FOptions.DurationSeconds).ptr;
        what += ", for " + std::string(seconds, end) + " s";
    }
    Say(what + "; Ctrl-C stops.");

    SetApplicationErrorHandler(
        [this](const std::string& message, const std::exception_ptr& error) { ReportError(message, error); });
    FPollTimer.start();
    FStatusTimer.start();
    if (FOptions.DurationSeconds) {
        FDeadline = QDeadlineTimer(std::llround(*FOptions.DurationSeconds * 1000), Qt::PreciseTimer);
        ArmStopTimer();
    }
    QCoreApplication::exec();

    FPollTimer.stop();
    FStatusTimer.stop();
    FStopTimer.stop();
    FReconnector->Stop();
    SetApplicationExceptionHandler(Say);
    GuardedCall([this] { FComm->Close(); });
    if (FOptions.Out)
        FinishLog();
    return FExitCode;
}

void TKorvantLogger::FinishLog()
{
    FLog.Stop();
    const bool written = FLog.WaitUntilWritten(kStopWait);
    if (const auto failure = FLog.TakeFailure(); failure && !failure->ReaderGone) {
        Say(failure->Message);
        FExitCode = kExitLogFile;
    }
    const TCsvLog::Counts lines = FLog.Lines();
    Say(Lines(lines.Written) + " written to " + FLog.LogFileName() + ".");
    const long long unwritten = lines.Unwritten + lines.Waiting;
    if (unwritten == 0)
        return;
    // The one line the log's thread was writing when the medium stopped answering is
    // counted here; it lands in the file all the same if the medium answers again.
    const std::string why = written ? "" : ": its medium did not answer";
    Say(Lines(unwritten) + " could not be written to " + FLog.LogFileName() + why + ".");
    // Lines a reader that went away did not take are no failure of the run.
    if (FExitCode == kExitOk && !FReaderGone)
        FExitCode = kExitUnwritten;
}

bool TKorvantLogger::OpenPort()
{
    try {
        FComm->Open();
        return true;
    } catch (const std::exception& e) {
        Say(e.what());
        const std::string hint = OpenFailureHint(e.what(), FComm->DevicePath(), FRuleFile, comm::PortDirectory());
        if (!hint.empty())
            Say(hint);
        return false;
    }
}

void TKorvantLogger::StartLog()
{
    if (!FOptions.Out)
        return;
    // Created on the log's thread; a failure arrives through LogChanged.
    if (*FOptions.Out == Options::kStandardOutput)
        FLog.StartOn(STDOUT_FILENO, "standard output");
    else
        FLog.Start(*FOptions.Out);
}

void TKorvantLogger::LogChanged()
{
    const auto failure = FLog.TakeFailure();
    if (!failure || FFinishing)
        return;
    if (failure->ReaderGone) {
        FReaderGone = true;
        Say(failure->Message + ": stopping.");
        Finish(kExitOk);
        return;
    }
    // The log stopped itself on the failure: every line before it is whole in the file.
    Say(failure->Message);
    Finish(kExitLogFile);
}

void TKorvantLogger::ArmStopTimer()
{
    const qint64 left = FDeadline.remainingTime();
    if (left <= 0) {
        Finish(kExitOk);
        return;
    }
    FStopTimer.start(static_cast<int>(std::min(left, kLongestWait)));
}

void TKorvantLogger::RequestStop(const std::string& why)
{
    if (FFinishing)
        return;
    Say(why + ": stopping.");
    Finish(kExitOk);
}

void TKorvantLogger::ShowReading(const LiveReading& reading)
{
    FStatus.Lambda = reading.Lambda;
    FStatus.Volts = reading.Volts;
    FStatus.Warmup = false;
}

void TKorvantLogger::ShowWarmup(float volts)
{
    FStatus.Lambda = {1.0f, 1.0f, 1.0f, 1.0f};
    FStatus.Volts = volts;
    FStatus.Warmup = true;
}

void TKorvantLogger::LogReading(const LiveReading& reading)
{
    if (FLog.Logging())
        AppendLogLine(reading.Lambda, Now());  // the clock is read only for a line to write
}

void TKorvantLogger::AppendLogLine(const std::array<float, 4>& meters, TDateTime time)
{
    FLog.WriteReading(meters, time);
}

void TKorvantLogger::PrintStatus()
{
    const TCsvLog::Counts lines = FLog.Lines();
    FStatus.LinesWritten = lines.Written;
    FStatus.LinesWaiting = lines.Waiting;
    const std::string line = StatusLine(TimeToStr(Now()), FStatus) + "\n";
    // Standard output may carry the log itself; the status then goes to standard error.
    // A closed pipe there is no reason to stop logging.
    FILE* const to = FOptions.Out == Options::kStandardOutput ? stderr : stdout;
    std::fputs(line.c_str(), to);
    std::fflush(to);
}

void TKorvantLogger::ReportError(const std::string& message, const std::exception_ptr& error)
{
    if (FFinishing)
        return;  // the run is ending; later failures add nothing
    // The port's threads may each find the device gone before the port has closed: the
    // loss is told once.
    if (ErrorAs<EVaCommDeviceGone>(error) && FReconnector->Waiting())
        return;
    if (const auto* gone = ErrorAs<EVaCommDeviceGone>(error); gone && FComm->Active() && FOptions.Reconnect) {
        DeviceLost(*gone, message);
        return;
    }
    if (const auto* gone = ErrorAs<EVaCommDeviceGone>(error); gone && FComm->Active()) {
        Say("The serial device " + gone->DevicePath() + " stopped working (" + message + ").");
        Finish(kExitPort);
        return;
    }
    Say(message);
}

void TKorvantLogger::DeviceLost(const EVaCommDeviceGone& gone, const std::string& message)
{
    // Inside one of the port's own deliveries, it closes once the delivery has returned.
    GuardedCall([this] { FComm->Close(); });
    FReconnector->DeviceGone();
    Say(TimeToStr(Now()) + " lost the device " + gone.DevicePath() + " (" + message + "); waiting for it to return.");
}

void TKorvantLogger::ReconnectChanged()
{
    const auto& back = FReconnector->LastReturn();
    if (FReconnector->Waiting() || !back || FReturnsTold == FReconnector->Returns())
        return;
    FReturnsTold = FReconnector->Returns();
    Say(TimeToStr(back->reopenedAt) + " reconnected to " + FComm->DevicePath() + " after " +
        PortReconnector::GapText(*back) + ".");
}

void TKorvantLogger::Finish(int exitCode)
{
    if (FFinishing)
        return;
    FFinishing = true;
    FExitCode = exitCode;
    FPollTimer.stop();
    // Queued: this may run inside a serial delivery, which must end before the port closes.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [exitCode] { QCoreApplication::exit(exitCode); },
                              Qt::QueuedConnection);
}

}  // namespace korvantlog
