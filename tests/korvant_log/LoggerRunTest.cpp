// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

// korvant-log as a user runs it: the executable against the controller stand-in on a
// pseudo-terminal, its log file, its status lines, its exit codes and messages.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/korvant_log/LoggerProcess.h"
#include "tests/support/CrLfLines.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/ScopedConfigHome.h"
#include "tests/support/ScratchMount.h"
#include "tests/support/SimProcess.h"
#include "tests/support/Watchdog.h"

namespace {

class LoggerRun : public testing::Test {
protected:
    std::string OutPath(const char* name = "run.csv") const { return dir.filePath(name).toStdString(); }

    void StartSim(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--com", "9"});
        sim = std::make_unique<SimProcess>(args);
    }

    // Header, column line, then every line a data line with the given values.
    static void ExpectLog(const std::vector<std::string>& lines, const std::string& values)
    {
        ASSERT_GE(lines.size(), 2u);
        EXPECT_TRUE(lines[0].starts_with("KORVANT Log V1.0  ") && lines[0].size() > 18) << lines[0];
        EXPECT_EQ(lines[1], "Time, CH1, CH2, CH3, CH4");
        const QRegularExpression data("^\\d\\d?:\\d\\d:\\d\\d, " + QRegularExpression::escape(QString::fromStdString(values)) + "$");
        for (size_t i = 2; i < lines.size(); ++i)
            EXPECT_TRUE(data.match(QString::fromStdString(lines[i])).hasMatch()) << "line " << i + 1 << ": " << lines[i];
    }

    ScopedConfigHome home;
    QTemporaryDir dir;
    std::unique_ptr<SimProcess> sim;
};

}  // namespace

TEST_F(LoggerRun, LogsTheStandInsReadingsForTheDuration)
{
    StartSim({"--lambda", "1=1.000", "--lambda", "2=0.900", "--lambda", "3=1.100", "--lambda", "4=0.800",
              "--volts", "13.8"});
    const auto result = RunLogger({"--port", "COM9", "--duration", "3", "--out", OutPath()});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;

    const std::vector<std::string> lines = CrLfLines(ReadFile(OutPath()));
    ExpectLog(lines, "1.000, 0.900, 1.100, 0.800");
    // Ten ticks a second for three seconds; the first has no reply to show yet.
    const long long dataLines = static_cast<long long>(lines.size()) - 2;
    EXPECT_GE(dataLines, 20);
    EXPECT_LE(dataLines, 31);
    // One line per valid reply at most: no reading is logged twice.
    EXPECT_LE(dataLines, sim->Stats().at("live_valid"));

    EXPECT_TRUE(Contains(result.Out, "lambda 1.000 0.900 1.100 0.800  13.8 V  online  warm-up off  ")) << result.Out;
    EXPECT_TRUE(Contains(result.Err, sim->DevicePath())) << result.Err;
    EXPECT_TRUE(Contains(result.Err, std::to_string(dataLines) + " lines written to " + OutPath())) << result.Err;
}

struct NoReadingCase {
    const char* name;
    std::vector<std::string> simArgs;
    std::string status;  // part of the status lines
};

void PrintTo(const NoReadingCase& c, std::ostream* os)
{
    *os << c.name;
}

class LoggerWithoutReadings : public LoggerRun, public testing::WithParamInterface<NoReadingCase> {};

TEST_P(LoggerWithoutReadings, WritesTheHeaderAndNoDataLine)
{
    StartSim(GetParam().simArgs);
    const auto result = RunLogger({"--port", "COM9", "--duration", "2", "--out", OutPath()});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const std::vector<std::string> lines = CrLfLines(ReadFile(OutPath()));
    ExpectLog(lines, "");
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_TRUE(Contains(result.Out, GetParam().status)) << result.Out;
    EXPECT_TRUE(Contains(result.Err, "0 lines written")) << result.Err;
}

INSTANTIATE_TEST_SUITE_P(
    Logger, LoggerWithoutReadings,
    testing::Values(
        NoReadingCase{"Silent", {"--fault", "silence"}, "lambda ----- ----- ----- -----  --.- V  offline  warm-up off  0 lines"},
        NoReadingCase{"WarmingUp", {"--warmup", "3600"}, "lambda 1.000 1.000 1.000 1.000  13.8 V  online  warm-up on  0 lines"},
        NoReadingCase{"BadChecksums", {"--fault", "checksum:1"}, "lambda ----- ----- ----- -----  --.- V  online"}),
    [](const testing::TestParamInfo<NoReadingCase>& info) { return std::string(info.param.name); });

class LoggerStopSignal : public LoggerRun, public testing::WithParamInterface<int> {};

TEST_P(LoggerStopSignal, EndsCleanlyWithACompleteFile)
{
    StartSim({"--lambda", "all=0.987"});
    LoggerProcess logger({"--port", "COM9", "--out", OutPath()});
    ASSERT_TRUE(logger.Started());
    ASSERT_TRUE(logger.WaitForStatus([](const std::string& line) { return StatusLines(line) >= 3; }));
    logger.Signal(GetParam());
    const auto result = logger.Finish();
    ASSERT_EQ(result.ExitCode, 0) << result.Err;

    const std::vector<std::string> lines = CrLfLines(ReadFile(OutPath()));
    ExpectLog(lines, "0.987, 0.987, 0.987, 0.987");
    EXPECT_GE(lines.size(), 5u);
    EXPECT_TRUE(Contains(result.Err, "stopping")) << result.Err;
    EXPECT_TRUE(Contains(result.Err, std::to_string(lines.size() - 2) + " lines written")) << result.Err;
    // The port is free again.
    const auto again = RunLogger({"--port", "COM9", "--duration", "0.3"});
    EXPECT_EQ(again.ExitCode, 0) << again.Err;
}

INSTANTIATE_TEST_SUITE_P(Logger, LoggerStopSignal, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

// Killed without a chance to clean up: every line it had reported is in the file, whole.
TEST_F(LoggerRun, KilledLoggerLosesNoReportedLine)
{
    StartSim({"--lambda", "all=0.987"});
    LoggerProcess logger({"--port", "COM9", "--out", OutPath()});
    ASSERT_TRUE(logger.Started());
    int reported = 0;
    ASSERT_TRUE(logger.WaitForStatus([&](const std::string& line) { return (reported = StatusLines(line)) >= 5; }));
    logger.Signal(SIGKILL);
    logger.Finish();
    const std::vector<std::string> lines = CrLfLines(ReadFile(OutPath()));
    ExpectLog(lines, "0.987, 0.987, 0.987, 0.987");
    EXPECT_GE(lines.size(), static_cast<size_t>(reported) + 2);
}

TEST_F(LoggerRun, LostDeviceEndsWithItsNameAndKeepsEveryLine)
{
    StartSim({"--lambda", "all=1.050"});
    LoggerProcess logger({"--port", "COM9", "--out", OutPath()});
    ASSERT_TRUE(logger.Started());
    ASSERT_TRUE(logger.WaitForStatus([](const std::string& line) { return StatusLines(line) >= 3; }));
    const std::string device = sim->DevicePath();
    ASSERT_EQ(sim->Command("hangup").rfind("ok", 0), 0u);
    const auto result = logger.Finish();
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    EXPECT_TRUE(Contains(result.Err, "The serial device " + device + " stopped working")) << result.Err;
    const std::vector<std::string> lines = CrLfLines(ReadFile(OutPath()));
    ExpectLog(lines, "1.050, 1.050, 1.050, 1.050");
    EXPECT_GE(lines.size(), 5u);
}

// With --reconnect the same loss is waited out: the device comes back 2 s later under the
// same link and the run goes on into the same file until its wall-clock duration is over.
TEST_F(LoggerRun, ReconnectWaitsForTheDeviceAndGoesOnInTheSameFile)
{
    Watchdog watchdog(std::chrono::seconds(90));
    // A steep ramp that does not wrap within the run: a reading logged twice shows as two
    // equal lines in a row, while replies even a few milliseconds apart differ.
    StartSim({"--lambda", "all=ramp:0.000:65.000:100"});
    QElapsedTimer run;
    run.start();
    LoggerProcess logger({"--port", "COM9", "--reconnect", "--duration", "8", "--out", OutPath()});
    ASSERT_TRUE(logger.Started());
    ASSERT_TRUE(logger.WaitForStatus([](const std::string& line) { return StatusLines(line) >= 10; }));
    const std::string device = sim->DevicePath();
    ASSERT_EQ(sim->Command("hangup 2"), "ok hung up, back in 2 s");
    const std::string lost = logger.WaitForMessage("reconnected");
    const auto result = logger.Finish();
    const long long elapsedMs = run.elapsed();
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    // The duration is wall time: the wait for the device counts.
    EXPECT_GE(elapsedMs, 8000);

    static const QRegularExpression loss("korvant-log: \\d\\d?:\\d\\d:\\d\\d lost the device " +
                                         QRegularExpression::escape(QString::fromStdString(device)) +
                                         " \\(.*\\); waiting for it to return\\.\n");
    static const QRegularExpression back("korvant-log: \\d\\d?:\\d\\d:\\d\\d reconnected to \\S+ after \\d+\\.\\d s\\.\n");
    const QString err = QString::fromStdString(result.Err);
    EXPECT_EQ(err.count(loss), 1) << result.Err;
    EXPECT_EQ(err.count(back), 1) << result.Err;
    EXPECT_EQ(err.count("lost the device"), 1) << result.Err;
    EXPECT_EQ(err.count("reconnected"), 1) << result.Err;

    const std::vector<std::string> lines = CrLfLines(ReadFile(OutPath()));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "Time, CH1, CH2, CH3, CH4");  // one header: the same file went on
    std::vector<std::string> values;
    for (size_t i = 2; i < lines.size(); ++i)
        values.push_back(lines[i].substr(lines[i].find(", ") + 2));
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_NE(values[i], values[i - 1]) << "lines " << i + 2 << " and " << i + 3;
    // Every valid reply is a line, but for the one that was on its way when the device went
    // and the last one, which came after the last tick; nothing for the gap.
    const long long valid = sim->Stats().at("live_valid");
    const long long data = static_cast<long long>(values.size());
    EXPECT_LE(data, valid);
    EXPECT_GE(data, valid - 2);
    // About 6 s of replies at 10 a second; the 2 s gap has none.
    EXPECT_LE(data, 70);
    EXPECT_TRUE(Contains(result.Err, std::to_string(data) + " lines written to " + OutPath())) << result.Err;
}

// A failure to start: the exit code, the message, and an existing log file left as it was
// when the port is at fault.
struct StartFailure {
    const char* name;
    std::string port;  // "SIM": the stand-in's device
    bool holdDevice;   // another program holds the port
    std::string out;   // "KEEP": an existing file that must survive
    int exitCode;
    std::vector<std::string> messages;
};

void PrintTo(const StartFailure& c, std::ostream* os)
{
    *os << c.name;
}

class LoggerStartFailure : public LoggerRun, public testing::WithParamInterface<StartFailure> {};

TEST_P(LoggerStartFailure, ExitsWithAClearMessage)
{
    const StartFailure& c = GetParam();
    StartSim({});
    const std::string port = c.port == "SIM" ? sim->DevicePath() : c.port;
    int holder = -1;
    if (c.holdDevice) {
        holder = ::open(sim->DevicePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    }
    std::string out = c.out;
    if (out == "KEEP") {
        out = OutPath("precious.csv");
        WriteFile(out, "yesterday's drive\r\n");
    } else if (out == "PIPE") {
        out = OutPath("pipe.csv");
        ASSERT_EQ(::mkfifo(out.c_str(), 0644), 0);
    }
    const auto result = RunLogger({"--port", port, "--duration", "1", "--out", out});
    if (holder >= 0)
        ::close(holder);
    EXPECT_EQ(result.ExitCode, c.exitCode) << result.Err;
    for (std::string message : c.messages) {
        if (const size_t at = message.find("SIM"); at != std::string::npos)
            message.replace(at, 3, sim->DevicePath());
        for (size_t at; (at = message.find("PORTS")) != std::string::npos;)
            message.replace(at, 5, home.PortDir());
        if (const size_t at = message.find("OUT"); at != std::string::npos)
            message.replace(at, 3, out);
        EXPECT_TRUE(Contains(result.Err, message)) << message << " in\n" << result.Err;
    }
    if (c.out == "KEEP") {
        EXPECT_EQ(ReadFile(out), "yesterday's drive\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Logger, LoggerStartFailure,
    testing::Values(
        StartFailure{"MissingPortName", "COM77", false, "KEEP", 1,
                     {"korvant-log: Specified device not found (/dev/ttyACM12).",
                      "link the name to the device in PORTS/ (e.g. ln -s /dev/ttyUSB0 PORTS/COM9)"}},
        StartFailure{"MissingPath", "/dev/korvant-nothing", false, "KEEP", 1,
                     {"Specified device not found (/dev/korvant-nothing)."}},
        StartFailure{"BusyPort", "SIM", true, "KEEP", 1,
                     {"Can't open specified device SIM (Error 16, Device or resource busy)", "Another program holds SIM"}},
        StartFailure{"NoTerminal", "/dev/null", false, "KEEP", 1,
                     {"Can't open specified device /dev/null (Error 25, Inappropriate ioctl for device)"}},
        StartFailure{"LogFolderMissing", "SIM", false, "/nonexistent-korvant/x.csv", 3,
                     {"Cannot create log file /nonexistent-korvant/x.csv: No such file or directory"}},
        StartFailure{"Device", "SIM", false, "/dev/full", 3,
                     {"Cannot log to /dev/full: it is a character device; a log is written to a regular file only",
                      "0 lines written to /dev/full."}},
        // Without a reader, opening a pipe for writing would wait for one for good.
        StartFailure{"Pipe", "SIM", false, "PIPE", 3,
                     {"Cannot log to OUT: it is a pipe (FIFO); a log is written to a regular file only"}}),
    [](const testing::TestParamInfo<StartFailure>& info) { return std::string(info.param.name); });

// The count a final message gives, e.g. 57 of "korvant-log: 57 lines written to", or -1.
long long CountBefore(const std::string& text, const std::string& what)
{
    const QRegularExpression pattern("korvant-log: (\\d+) lines? " + QRegularExpression::escape(QString::fromStdString(what)));
    const auto match = pattern.match(QString::fromStdString(text));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// The medium stops answering (a frozen filesystem): polling goes on, the status says that
// lines wait, and SIGTERM ends the run at once, the port free, the lines that could not be
// written counted. Once the medium answers, the file holds what the count said, whole.
// A device that never comes back holds nothing up: the duration still ends the run, with
// every line from before the loss in the file.
TEST_F(LoggerRun, ReconnectWaitingForADeviceThatNeverReturnsEndsWithTheDuration)
{
    Watchdog watchdog(std::chrono::seconds(60));
    StartSim({"--lambda", "all=0.975"});
    LoggerProcess logger({"--port", "COM9", "--reconnect", "--duration", "4", "--out", OutPath()});
    ASSERT_TRUE(logger.Started());
    ASSERT_TRUE(logger.WaitForStatus([](const std::string& line) { return StatusLines(line) >= 3; }));
    ASSERT_EQ(sim->Command("hangup"), "ok hung up");
    const auto result = logger.Finish();
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_TRUE(Contains(result.Err, "waiting for it to return")) << result.Err;
    EXPECT_FALSE(Contains(result.Err, "reconnected")) << result.Err;
    const std::vector<std::string> lines = CrLfLines(ReadFile(OutPath()));
    ExpectLog(lines, "0.975, 0.975, 0.975, 0.975");
    EXPECT_GE(lines.size(), 5u);
    EXPECT_TRUE(Contains(result.Err, std::to_string(lines.size() - 2) + " lines written")) << result.Err;
}

TEST_F(LoggerRun, FrozenMediumHoldsUpNeitherPollsNorTheStop)
{
    const Watchdog watchdog(std::chrono::seconds(100));
    std::string whyNot;
    const auto medium = ScratchMount::Make(ScratchMount::Kind::FreezableExt4, whyNot);
    if (!medium)
        GTEST_SKIP() << whyNot;
    const std::string out = medium->Path("frozen.csv");
    StartSim({"--lambda", "all=0.987"});
    // A checked build's leak check stops every thread at exit and so lets the log's thread,
    // stuck in the frozen medium, write on once it thaws; a plain build ends it there.
    const QByteArray sanitizerOptions = qgetenv("ASAN_OPTIONS");
    qputenv("ASAN_OPTIONS", sanitizerOptions + (sanitizerOptions.isEmpty() ? "" : ":") + "detect_leaks=0");
    LoggerProcess logger({"--port", "COM9", "--out", out});
    qputenv("ASAN_OPTIONS", sanitizerOptions);
    ASSERT_TRUE(logger.Started());
    ASSERT_TRUE(logger.WaitForStatus([](const std::string& line) { return StatusLines(line) >= 3; }));

    ASSERT_TRUE(medium->Freeze());
    const long long answered = sim->Stats().at("live_valid");
    EXPECT_TRUE(logger.WaitForStatus([](const std::string& line) { return Contains(line, " waiting  "); }));
    const QDeadlineTimer deadline(kTimeoutMs);
    while (sim->Stats().at("live_valid") < answered + 20 && !deadline.hasExpired())
        QThread::msleep(20);  // a pause between checks
    EXPECT_GE(sim->Stats().at("live_valid"), answered + 20) << "polls go on";
    logger.Signal(SIGTERM);
    const std::string said = logger.WaitForMessage("could not be written");
    EXPECT_TRUE(Contains(said, " could not be written to " + out + ": its medium did not answer.")) << said;
    // Ended while the medium is still frozen: the port is free.
    const int port = ::open(sim->DevicePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(port, 0);
    EXPECT_EQ(::flock(port, LOCK_EX | LOCK_NB), 0) << "the port is still held";
    ::close(port);

    ASSERT_TRUE(medium->Thaw());
    const auto result = logger.Finish();
    EXPECT_EQ(result.ExitCode, 4) << result.Err;
    const std::vector<std::string> lines = CrLfLines(ReadFile(out));
    ExpectLog(lines, "0.987, 0.987, 0.987, 0.987");
    const long long written = CountBefore(result.Err, "written to");
    EXPECT_GE(written, 3) << result.Err;
    EXPECT_GT(CountBefore(result.Err, "could not be written"), 0) << result.Err;
    // The one line being written when the medium froze lands once it answers.
    const long long inFile = static_cast<long long>(lines.size()) - 2;
    EXPECT_TRUE(inFile == written || inFile == written + 1) << inFile << " lines, " << written << " said";
}

// The disk fills in the middle of a line: the file ends with a whole line, and the count
// printed is what it holds.
TEST_F(LoggerRun, FullDiskKeepsWholeLinesAndTheCountSaysWhatTheFileHolds)
{
    std::string whyNot;
    const auto tmpfs = ScratchMount::Make(ScratchMount::Kind::Tmpfs, whyNot, 4);
    if (!tmpfs)
        GTEST_SKIP() << whyNot;
    const std::string out = tmpfs->Path("full.csv");
    StartSim({"--lambda", "all=0.987"});
    const auto result = RunLogger({"--port", "COM9", "--out", out});  // until the disk is full
    EXPECT_EQ(result.ExitCode, 3) << result.Err;
    EXPECT_TRUE(Contains(result.Err, "Cannot write log file " + out + ": No space left on device")) << result.Err;
    const std::string text = ReadFile(out);
    EXPECT_TRUE(text.ends_with("\r\n")) << "torn: " << text.substr(text.size() - std::min<size_t>(text.size(), 30));
    const std::vector<std::string> lines = CrLfLines(text);
    ExpectLog(lines, "0.987, 0.987, 0.987, 0.987");
    EXPECT_EQ(CountBefore(result.Err, "written to"), static_cast<long long>(lines.size()) - 2) << result.Err;
}

// "--out -": the log on standard output, the status on standard error; the run ends
// cleanly when the reader goes.
TEST_F(LoggerRun, StandardOutputEndsCleanlyWhenItsReaderGoes)
{
    StartSim({"--lambda", "all=0.987"});
    QProcess reader;  // takes some lines, then goes
    LoggerProcess logger({"--port", "COM9", "--out", "-"}, {}, &reader);
    ASSERT_TRUE(logger.Started());
    reader.start("head", {"-n", "15"});
    ASSERT_TRUE(reader.waitForFinished(kTimeoutMs));
    const std::string read = reader.readAllStandardOutput().toStdString();
    const auto result = logger.Finish();
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    const std::vector<std::string> lines = CrLfLines(read);
    ASSERT_EQ(lines.size(), 15u) << read;
    ExpectLog(lines, "0.987, 0.987, 0.987, 0.987");
    EXPECT_TRUE(Contains(result.Err, "lambda 0.987 0.987 0.987 0.987")) << result.Err;
    EXPECT_TRUE(Contains(result.Err, "The reader of standard output has gone: stopping.")) << result.Err;
}

namespace {

// Whether a user without privileges could run the program at path: every folder on the way
// searchable and the file executable by others.
bool ReachableByOthers(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        struct stat st{};
        if (::stat(path.substr(0, slash).c_str(), &st) != 0 || !(st.st_mode & S_IXOTH))
            return false;
    }
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IXOTH);
}

}  // namespace

TEST_F(LoggerRun, PermissionProblemNamesDialoutAndTheUdevRule)
{
    PseudoTerminal terminal;
    std::function<void()> asOtherUser;
    if (::geteuid() == 0) {
        // Root opens any device: run the logger as an unprivileged user instead.
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody)
            GTEST_SKIP() << "running as root and there is no user \"nobody\" to drop to";
        if (!ReachableByOthers(KORVANT_LOG_PATH))
            GTEST_SKIP() << "running as root in a folder other users cannot enter (" << KORVANT_LOG_PATH << ")";
        const uid_t uid = nobody->pw_uid;
        const gid_t gid = nobody->pw_gid;
        asOtherUser = [uid, gid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(126);
        };
        ASSERT_EQ(::chmod(terminal.SlavePath().c_str(), 0600), 0);
    } else {
        ASSERT_EQ(::chmod(terminal.SlavePath().c_str(), 0), 0);
    }
    LoggerProcess logger({"--port", terminal.SlavePath(), "--duration", "1"}, asOtherUser);
    ASSERT_TRUE(logger.Started());
    const auto result = logger.Finish();
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    for (const std::string& part : {"Can't open specified device " + terminal.SlavePath() + " (Error 13, Permission denied)",
                                   std::string("dialout"), std::string("udev rule"), std::string("uaccess")})
        EXPECT_TRUE(Contains(result.Err, part)) << part << " in\n" << result.Err;
}

TEST(LoggerCommandLine, HelpAndBadUsage)
{
    const auto help = RunLogger({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_TRUE(help.Out.starts_with("Usage: korvant-log --port PORT")) << help.Out;
    for (const char* part : {"--out", "--duration", "--version", "Exit codes:", "--reconnect", "Not the default"})
        EXPECT_TRUE(Contains(help.Out, part)) << part;

    const auto bad = RunLogger({"--port", "COM9", "--duration", "soon"});
    EXPECT_EQ(bad.ExitCode, 2);
    EXPECT_TRUE(Contains(bad.Err, "korvant-log: --duration needs a number of seconds")) << bad.Err;
    EXPECT_TRUE(Contains(bad.Err, "--help")) << bad.Err;
}
