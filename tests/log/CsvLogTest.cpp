// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTime>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "log/CsvLog.h"
#include "platform/framework/Exception.h"
#include "platform/framework/FormatFloat.h"
#include "tests/support/CrLfLines.h"
#include "tests/support/HeldSync.h"
#include "tests/support/ScratchMount.h"
#include "tests/support/Watchdog.h"

using namespace std::chrono_literals;

namespace {

std::string ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "(unreadable)";
    return f.readAll().toStdString();
}

const TDateTime kNoon = ToDateTime(2026, 12, 10, 14, 3, 27);

size_t LineCount(const std::string& text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Checks until done holds, at most for the timeout, running the event loop meanwhile.
bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(1ms);  // a pause between checks
    }
    return true;
}

// The data line of reading i: each one different, so order and gaps show.
std::array<float, 4> Reading(int i)
{
    const float value = static_cast<float>(i) / 1000.0f;
    return {value, value, value, value};
}

std::string ValuesOf(int i)
{
    return TCsvLog::DataLine(kNoon, Reading(i)).substr(TCsvLog::DataLine(kNoon, Reading(i)).find(", "));
}

class CsvLogTest : public testing::Test {
protected:
    CsvLogTest()
    {
        log.SetOnChange([this] { ++changes; });
    }
    ~CsvLogTest() override
    {
        // A held medium answers again before the log ends.
        sync.Release();
        writer.Release();
    }

    QString Path(const char* name) const { return dir.filePath(name); }

    // The log writes through the held writer: each write waits until the test releases it.
    void HoldWrites()
    {
        log.SetWriteFunction([this](int fd, const void* data, size_t size) {
            writer.Function()(fd);
            return ::write(fd, data, size);
        });
    }

    // The failure the log reports, with nudge called until it does; the log has stopped.
    std::string FailureOf(const std::function<void()>& nudge = {})
    {
        std::optional<TCsvLog::Failure> failure;
        const bool reported = Eventually([&] {
            if (nudge)
                nudge();
            return (failure = log.TakeFailure()).has_value();
        });
        if (!reported)
            return "(none)";
        EXPECT_FALSE(log.Logging());
        EXPECT_FALSE(log.TakeFailure()) << "reported once";
        return failure->Message;
    }

    QTemporaryDir dir;
    ScopedFormatLocale locale{QLocale(QLocale::English, QLocale::UnitedKingdom)};
    HeldSync sync;    // before the log, whose thread may call them until the log ends
    HeldSync writer;
    TCsvLog log;
    int changes = 0;
};

}  // namespace

TEST_F(CsvLogTest, HeaderAndLinesEndWithCrLf)
{
    const QString path = Path("run.csv");
    log.Start(path.toStdString(), kNoon);
    EXPECT_TRUE(log.Logging());
    log.WriteReading({0.998f, 1.0234f, 0.98765f, 1.0f}, kNoon);
    log.Stop();
    EXPECT_FALSE(log.Logging());
    EXPECT_EQ(log.LogFileName(), path.toStdString()) << "kept after the stop";
    ASSERT_TRUE(log.WaitUntilWritten(20s));
    EXPECT_EQ(ReadAll(path),
              "KORVANT Log V1.0  10/12/2026\r\n"
              "Time, CH1, CH2, CH3, CH4\r\n"
              "14:03:27, 0.998, 1.023, 0.988, 1.000\r\n");
    EXPECT_EQ(log.Lines().Written, 1);
}

TEST_F(CsvLogTest, ValuesHaveThreeDecimalsAndAlwaysAPoint)
{
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        // value     written
        {1.0234f, "1.023"}, {0.98765f, "0.988"}, {1.0f, "1.000"}, {12.345f, "12.345"},
        {65.535f, "65.535"}, {0.0f, "0.000"}, {-92.9f, "-92.900"},
    };
    const ScopedFormatLocale german(QLocale(QLocale::German, QLocale::Germany));
    for (const Case& c : cases) {
        const std::string line = TCsvLog::DataLine(kNoon, {c.value, c.value, c.value, c.value});
        EXPECT_EQ(line.substr(line.find(", ") + 2, std::string(c.text).size()), c.text) << c.value;
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 4) << line;
    }
}

TEST_F(CsvLogTest, StartingAgainEmptiesTheFile)
{
    const QString path = Path("again.csv");
    log.Start(path.toStdString(), kNoon);
    log.WriteReading({1, 1, 1, 1}, kNoon);
    log.WriteReading({1, 1, 1, 1}, kNoon);
    log.Start(path.toStdString(), kNoon);
    log.Stop();
    ASSERT_TRUE(log.WaitUntilWritten(20s));
    EXPECT_EQ(ReadAll(path), "KORVANT Log V1.0  10/12/2026\r\nTime, CH1, CH2, CH3, CH4\r\n");
}

TEST_F(CsvLogTest, EveryLineReachesTheFileWhileTheLogIsOpen)
{
    const QString path = Path("live.csv");
    log.Start(path.toStdString(), kNoon);
    log.WriteReading({0.9f, 0.9f, 0.9f, 0.9f}, kNoon);
    // Read while the log is still open: nothing waits in a buffer of the program.
    EXPECT_TRUE(Eventually([&] { return ReadAll(path).find("14:03:27, 0.900, 0.900, 0.900, 0.900\r\n") != std::string::npos; }));
    EXPECT_TRUE(log.Logging());
}

TEST_F(CsvLogTest, FileThatCannotBeCreatedLeavesNoLogOpen)
{
    const std::string path = Path("missing-folder/x.csv").toStdString();
    log.Start(path, kNoon);
    // Whether a line handed over at once comes before the failure or after it is up to the
    // log's thread; the lines of a failed log are counted by the full-disk test.
    EXPECT_EQ(FailureOf(), "Cannot create log file " + path + ": No such file or directory");
    EXPECT_TRUE(Eventually([&] { return changes >= 1; })) << "the owner is told";
    EXPECT_FALSE(log.Logging());
    log.WriteReading({1, 1, 1, 1}, kNoon);
    EXPECT_NO_THROW(log.Stop());
    ASSERT_TRUE(log.WaitUntilWritten(20s));
    EXPECT_EQ(log.Lines().Written, 0);
    EXPECT_EQ(log.Lines().Unwritten, 0) << "a line after the failure is never taken";
}

namespace {

// column: name, how the test makes the path, what the message calls it
struct RefusedCase {
    const char* name;
    std::function<std::string(const QTemporaryDir& dir, std::vector<int>& keep)> make;
    const char* kind;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string MakeFifo(const QTemporaryDir& dir)
{
    const std::string path = dir.filePath("pipe.csv").toStdString();
    EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
    return path;
}

class RefusedLogFile : public CsvLogTest, public testing::WithParamInterface<RefusedCase> {};

}  // namespace

// Anything but a regular file is refused before a byte is written, and without waiting for
// whoever might be at the other end.
TEST_P(RefusedLogFile, IsRefusedWithOneMessageNamingIt)
{
    const Watchdog watchdog;
    std::vector<int> keep;  // descriptors the case holds open meanwhile
    const std::string path = GetParam().make(dir, keep);
    log.Start(path, kNoon);
    log.WriteReading({1, 1, 1, 1}, kNoon);
    EXPECT_EQ(FailureOf(),
              "Cannot log to " + path + ": it is " + GetParam().kind + "; a log is written to a regular file only");
    for (const int fd : keep) {
        char byte;
        EXPECT_LE(::read(fd, &byte, 1), 0) << "nothing was written to it";
        ::close(fd);
    }
}

INSTANTIATE_TEST_SUITE_P(
    CsvLog, RefusedLogFile,
    testing::Values(
        RefusedCase{"PipeWithoutReader", [](const QTemporaryDir& dir, std::vector<int>&) { return MakeFifo(dir); },
                    "a pipe (FIFO)"},
        RefusedCase{"PipeWithReader",
                    [](const QTemporaryDir& dir, std::vector<int>& keep) {
                        const std::string path = MakeFifo(dir);
                        keep.push_back(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
                        return path;
                    },
                    "a pipe (FIFO)"},
        RefusedCase{"Device", [](const QTemporaryDir&, std::vector<int>&) { return std::string("/dev/full"); },
                    "a character device"},
        RefusedCase{"Socket",
                    [](const QTemporaryDir& dir, std::vector<int>&) {
                        const std::string path = dir.filePath("socket.csv").toStdString();
                        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                        sockaddr_un address{};
                        address.sun_family = AF_UNIX;
                        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
                        EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
                        ::listen(fd, 1);
                        ::close(fd);
                        return path;
                    },
                    "a socket"},
        RefusedCase{"Folder", [](const QTemporaryDir& dir, std::vector<int>&) { return dir.path().toStdString(); },
                    "a folder"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// A medium that does not answer: the caller never waits. Lines wait in order, the owner
// learns that they wait and that the medium has caught up, and "stop" returns at once.
TEST_F(CsvLogTest, MediumThatDoesNotAnswerHoldsUpNoCaller)
{
    const QString path = Path("held.csv");
    HoldWrites();
    log.Start(path.toStdString(), kNoon);
    ASSERT_TRUE(writer.WaitUntilHolding()) << "the header is written at once";
    for (int i = 1; i <= 25; ++i)
        log.WriteReading(Reading(i), kNoon);
    log.Stop();
    EXPECT_FALSE(log.Logging());
    EXPECT_EQ(log.Lines().Waiting, 25);
    EXPECT_TRUE(log.Behind());
    EXPECT_TRUE(Eventually([&] { return changes >= 1; })) << "the owner hears that lines wait";
    EXPECT_FALSE(writer.GaveUp()) << "a caller waited for the medium";

    writer.Release();
    ASSERT_TRUE(log.WaitUntilWritten(20s));
    EXPECT_TRUE(Eventually([&] { return changes >= 2; })) << "the owner hears that the medium caught up";
    EXPECT_FALSE(log.Behind());
    const std::vector<std::string> lines = CrLfLines(ReadAll(path));
    ASSERT_EQ(lines.size(), 27u);
    for (int i = 1; i <= 25; ++i)
        EXPECT_EQ(lines[static_cast<size_t>(i) + 1].substr(8), ValuesOf(i));
    EXPECT_EQ(log.Lines().Written, 25);
    EXPECT_EQ(log.Lines().Waiting, 0);
    EXPECT_FALSE(writer.CalledOn(std::this_thread::get_id())) << "never written on the caller's thread";
}

// Beyond the room, the oldest waiting lines go and are counted; the newest are kept.
TEST_F(CsvLogTest, LinesBeyondTheRoomDropTheOldestWaiting)
{
    const QString path = Path("full-room.csv");
    HoldWrites();
    log.Start(path.toStdString(), kNoon);
    ASSERT_TRUE(writer.WaitUntilHolding());
    const int total = static_cast<int>(TCsvLog::kRoom) + 3;
    for (int i = 1; i <= total; ++i)
        log.WriteReading(Reading(i), kNoon);
    EXPECT_EQ(log.Lines().Waiting, static_cast<long long>(TCsvLog::kRoom));
    EXPECT_EQ(log.Lines().Unwritten, 3);
    writer.Release();
    log.Stop();
    ASSERT_TRUE(log.WaitUntilWritten(60s));
    const std::vector<std::string> lines = CrLfLines(ReadAll(path));
    ASSERT_EQ(lines.size(), TCsvLog::kRoom + 2);
    EXPECT_EQ(lines[2].substr(8), ValuesOf(4)) << "the three oldest went";
    EXPECT_EQ(lines.back().substr(8), ValuesOf(total));
    EXPECT_EQ(log.Lines().Written, static_cast<long long>(TCsvLog::kRoom));
}

// A disk that fills in the middle of a line: the file keeps whole lines only, and the count
// says what it holds.
TEST_F(CsvLogTest, FullDiskLeavesWholeLinesAndCountsWhatTheFileHolds)
{
    std::string whyNot;
    const auto tmpfs = ScratchMount::Make(ScratchMount::Kind::Tmpfs, whyNot, 8);
    if (!tmpfs)
        GTEST_SKIP() << whyNot;
    const std::string path = tmpfs->Path("full.csv");
    HoldWrites();  // every line is handed over before the disk fills
    log.Start(path, kNoon);
    const int handed = 1000;  // far beyond 8 kB
    for (int i = 1; i <= handed; ++i)
        log.WriteReading(Reading(i), kNoon);
    writer.Release();
    EXPECT_EQ(FailureOf(), "Cannot write log file " + path + ": No space left on device");
    ASSERT_TRUE(log.WaitUntilWritten(20s));
    const std::string text = ReadAll(QString::fromStdString(path));
    ASSERT_TRUE(text.ends_with("\r\n")) << "torn: ..." << text.substr(text.size() - std::min<size_t>(text.size(), 40));
    const std::vector<std::string> lines = CrLfLines(text);
    ASSERT_GT(lines.size(), 2u);
    for (size_t i = 2; i < lines.size(); ++i)
        ASSERT_EQ(lines[i].substr(8), ValuesOf(static_cast<int>(i) - 1)) << "line " << i + 1;
    const TCsvLog::Counts counts = log.Lines();
    EXPECT_EQ(counts.Written, static_cast<long long>(lines.size()) - 2);
    EXPECT_EQ(counts.Written + counts.Unwritten, handed);
}

// A medium that takes long to sync: the writer never waits for it. Lines keep reaching the
// file while a sync is held, and the lines written meanwhile need one more sync, not one each.
TEST_F(CsvLogTest, SlowSyncHoldsUpNoWrite)
{
    const QString path = Path("slow.csv");
    log.SetSyncFunction(sync.Function());
    log.Start(path.toStdString(), kNoon);
    ASSERT_TRUE(sync.WaitUntilHolding()) << "the header is synced at once";
    for (int i = 0; i < 30; ++i)
        log.WriteReading({1.0f, 1.0f, 1.0f, 1.0f}, kNoon);
    EXPECT_TRUE(Eventually([&] { return LineCount(ReadAll(path)) == 32u; }))
        << "every line is in the file while the sync is held";
    EXPECT_FALSE(sync.GaveUp()) << "a write waited for the sync";
    EXPECT_EQ(sync.Calls(), 1);
    sync.Release();
    log.Stop();
    ASSERT_TRUE(log.WaitUntilWritten(20s));
    EXPECT_EQ(sync.Calls(), 2) << "the 30 lines took one sync";
    EXPECT_FALSE(sync.CalledOn(std::this_thread::get_id())) << "never synced on the caller's thread";
}

// A sync that fails ends the log with one error, whether a line or the stop comes next.
TEST_F(CsvLogTest, FailingSyncEndsTheLogWithOneError)
{
    const QString path = Path("failing.csv");
    const std::string expected = "Cannot write log file " + path.toStdString() + ": Input/output error";
    for (const bool lineAfterwards : {true, false}) {
        HeldSync failing(EIO);
        failing.Release();
        log.SetSyncFunction(failing.Function());
        log.Start(path.toStdString(), kNoon);
        std::function<void()> next;
        if (lineAfterwards) {
            // The failure is learnt by the next write after it.
            next = [&] { log.WriteReading({1, 1, 1, 1}, kNoon); };
        } else {
            ASSERT_TRUE(Eventually([&] { return failing.Calls() > 0; }));
            log.Stop();
        }
        EXPECT_EQ(FailureOf(next), expected) << (lineAfterwards ? "write" : "stop");
        ASSERT_TRUE(log.WaitUntilWritten(20s));
        EXPECT_EQ(failing.Calls(), 1) << "no sync after a failed one";
        log.WriteReading({1, 1, 1, 1}, kNoon);
        log.Stop();
        ASSERT_TRUE(log.WaitUntilWritten(20s));
        EXPECT_FALSE(log.TakeFailure()) << "no log, nothing more to report";
    }
}

// column: locale, the time's digits at 14:03:27
// The time field is what Qt writes for the locale's long time format without the time zone
// at its end and what sets the zone apart there: a comma (be_BY, sq_AL), brackets (ca_ES) or
// a space (en_US). The rest stays as this Qt version writes it (a narrow no-break space, the
// marker's case), and one ", " parts it from the values.
TEST(CsvLogLocales, TimeFieldOfTheLocaleKeepsTheColumns)
{
    static const QRegularExpression zoneAtTheEnd(QStringLiteral("[\\s,(]*t+\\)?$"),
                                                 QRegularExpression::UseUnicodePropertiesOption);
    const std::pair<QLocale, const char*> cases[] = {
        {QLocale(QLocale::Belarusian, QLocale::Belarus), "14:03:27"},
        {QLocale(QLocale::Albanian, QLocale::Albania), "2:03:27"},
        {QLocale(QLocale::Catalan, QLocale::Spain), "14:03:27"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "2:03:27"},
    };
    for (const auto& [locale, digits] : cases) {
        const QString format = locale.timeFormat(QLocale::LongFormat);
        ASSERT_TRUE(format.contains(zoneAtTheEnd)) << locale.name().toStdString() << ": " << format.toStdString();
        const QString time = locale.toString(QTime(14, 3, 27), QString(format).remove(zoneAtTheEnd));
        ASSERT_TRUE(time.startsWith(QLatin1StringView(digits))) << time.toStdString();
        const ScopedFormatLocale pinned(locale);
        const std::string line = TCsvLog::DataLine(kNoon, {1.0f, 0.9f, 1.1f, 0.8f});
        EXPECT_EQ(line, time.toStdString() + ", 1.000, 0.900, 1.100, 0.800") << locale.name().toStdString();
    }
}

// In every locale Qt knows, morning and afternoon: the time is one field, without commas,
// without stray spaces and without what set the time zone apart.
TEST(CsvLogLocales, TimeFieldIsOneCleanFieldInEveryLocale)
{
    const auto locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    ASSERT_GT(locales.size(), 100);
    static const QRegularExpression twoSpaces(QStringLiteral("\\s\\s"), QRegularExpression::UseUnicodePropertiesOption);
    for (const QLocale& locale : locales) {
        const ScopedFormatLocale pinned(locale);
        for (const TDateTime time : {kNoon, ToDateTime(2026, 12, 10, 9, 5, 7)}) {
            const QString line = QString::fromStdString(TCsvLog::DataLine(time, {1, 1, 1, 1}));
            const QString field = line.section(", ", 0, 0);
            const QString where = locale.name() + ": " + line;
            EXPECT_EQ(line, field + ", 1.000, 1.000, 1.000, 1.000") << where.toStdString();
            EXPECT_FALSE(field.isEmpty()) << where.toStdString();
            EXPECT_EQ(field, field.trimmed()) << where.toStdString();
            EXPECT_FALSE(field.contains(twoSpaces)) << where.toStdString();
            for (const char c : {',', '(', ')', '[', ']'})
                EXPECT_FALSE(field.contains(QChar(c))) << where.toStdString();
        }
    }
}
