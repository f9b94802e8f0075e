// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "history/LogData.h"
#include "history/LogScanner.h"
#include "history/LogSummary.h"
#include "log/CsvLog.h"
#include "platform/framework/FormatFloat.h"
#include "tests/support/EndlessFifo.h"
#include "tests/support/Watchdog.h"

namespace {

// The two lines every log begins with, each ended by a carriage return and line feed; the cases
// put data lines after it, and a file whose first or second line differs is refused with an error
// naming that line.
const std::string kHeader = "KORVANT Log V1.0  10/12/2026\r\nTime, CH1, CH2, CH3, CH4\r\n";

// Seconds from midnight as the reader reports them, computed in int and widened to double:
// Seconds(14, 3, 27) is (14 * 60 + 3) * 60 + 27 = 50607.
double Seconds(int h, int m, int s)
{
    return (h * 60 + m) * 60 + s;
}

// column: name, file contents, readings, damaged lines, times of the readings (seconds
// from midnight), the error's text for a file that is not a log
struct FileCase {
    const char* name;
    std::string contents;
    size_t readings;
    size_t skipped;
    std::vector<double> times;
    // Null for a file that loads; otherwise the text expected after the path and a space in the
    // exception's message.
    const char* error;
};

// Found by gtest through argument-dependent lookup, so a failing case is printed by its name
// instead of its contents, some of which run to megabytes.
void PrintTo(const FileCase& c, std::ostream* out)
{
    *out << c.name;
}

const double k1427 = Seconds(14, 3, 27);

// Readings that share a second are spread evenly over it: three at 14:03:27 get +0, +1/3 and +2/3,
// two at 14:03:28 get +1 and +1.5. Times go on past midnight instead of wrapping: 12:00:00 AM
// after 11:59:59 PM is 86400. In the damaged case, 11 lines are skipped and 2 read, among them
// 65.535, the largest value accepted. A last line without a line end counts if it is whole, as in
// the comma-decimal case, and is skipped if cut off.
const FileCase kFiles[] = {
    {"TwentyFourHoursSharingSeconds",
     kHeader + "14:03:27, 0.998, 1.020, 0.987, 1.000\r\n14:03:27, 0.999, 1.021, 0.988, 1.001\r\n"
               "14:03:27, 1.000, 1.022, 0.989, 1.002\r\n14:03:28, 1.001, 1.023, 0.990, 1.003\r\n"
               "14:03:28, 1.002, 1.024, 0.991, 1.004\r\n",
     5, 0, {k1427, k1427 + 1.0 / 3, k1427 + 2.0 / 3, k1427 + 1, k1427 + 1.5}, nullptr},
    {"TwelveHoursWithMarkers",
     kHeader + "11:59:59 AM, 1.000, 1.000, 1.000, 1.000\r\n12:00:00 PM, 1.000, 1.000, 1.000, 1.000\r\n"
               "1:00:00 PM, 1.000, 1.000, 1.000, 1.000\r\n",
     3, 0, {Seconds(11, 59, 59), Seconds(12, 0, 0), Seconds(13, 0, 0)}, nullptr},
    {"PastMidnight",
     kHeader + "11:59:59 PM, 1.000, 1.000, 1.000, 1.000\r\n11:59:59 PM, 1.000, 1.000, 1.000, 1.000\r\n"
               "12:00:00 AM, 1.000, 1.000, 1.000, 1.000\r\n12:00:01 AM, 1.000, 1.000, 1.000, 1.000\r\n",
     4, 0, {86399, 86399.5, 86400, 86401}, nullptr},
    {"LineFeedsOnly",
     "KORVANT Log V1.0  10/12/2026\nTime, CH1, CH2, CH3, CH4\n14:03:27, 0.998, 1.020, 0.987, 1.000\n"
     "14:03:28, 0.998, 1.020, 0.987, 1.000\n",
     2, 0, {k1427, k1427 + 1}, nullptr},
    {"DamagedLinesAreSkipped",
     kHeader + "14:03:27, 0.998, 1.020, 0.987, 1.000\r\n"
               "14:03:27, 0.998, 1.020, 0.98\r\n"            // cut short, then the next line
               "14:03:2" + std::string(300, '\0') + "\r\n"    // zeros of a lost block
               "14:03:27, 0.998, 1.020, 0.987, 1.000, 1.000\r\n"  // a field too many
               "14:03:27, 0.998, 1.02, 0.987, 1.000\r\n"      // two decimals
               "14:03:27, -0.998, 1.020, 0.987, 1.000\r\n"    // no such reading
               "14:03:27, 65.536, 1.020, 0.987, 1.000\r\n"    // beyond the controller's range
               "14:03:27,0.998,1.020,0.987,1.000\r\n"         // not the log's separator
               "14:93:27, 0.998, 1.020, 0.987, 1.000\r\n"     // no such time
               + std::string(10000, 'x') + "\r\n"             // overlong
               "\r\n"
               "14:03:28, 65.535, 0.000, 0.987, 1.000\r\n"
               "14:03:28, 0.998, 1.020, 0.9",  // the last line, cut off while it was written
     2, 11, {k1427, k1427 + 1}, nullptr},
    {"CommaDecimalsAndAByteOrderMark",
     "\xEF\xBB\xBF" + kHeader + "14:03:27, 0,998, 1,020, 0,987, 1,000\r\n14:03:28, 0.998, 1.020, 0.987, 1.000",
     2, 0, {k1427, k1427 + 1}, nullptr},
    {"HeaderOnly", kHeader, 0, 0, {}, nullptr},
    {"Empty", "", 0, 0, {}, "is not a KORVANT log: the file is empty"},
    {"Binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0", 20) + std::string(5000, '\x7f'), 0, 0, {},
     "is not a KORVANT log: line 1 does not begin with \"KORVANT Log V1.0  \": \"?PNG\""},
    {"BinaryWithoutLineEnds", std::string(100000, '\xff'), 0, 0, {},
     "is not a KORVANT log: line 1 does not begin with \"KORVANT Log V1.0  \": \"????????????????????????????????????????...\""},
    {"OnlyTheFirstLine", "KORVANT Log V1.0  10/12/2026\r\n", 0, 0, {}, "is not a KORVANT log: it ends after line 1"},
    {"OtherColumns", "KORVANT Log V1.0  10/12/2026\r\nTime,CH1,CH2\r\n14:03:27, 1.000, 1.000, 1.000, 1.000\r\n", 0, 0, {},
     "is not a KORVANT log: line 2 is not \"Time, CH1, CH2, CH3, CH4\": \"Time,CH1,CH2\""},
    {"AFirstLineWithoutEndThatBeginsAsALogs", "KORVANT Log V1.0  " + std::string(3000000, '7') + "\r\n" + kHeader, 0, 0, {},
     "is not a KORVANT log: line 1 runs on for more than 4096 bytes without a line end, where a log's line is short: "
     "\"KORVANT Log V1.0  7777777777777777777777...\""},
    {"AColumnLineWithoutEnd", "KORVANT Log V1.0  10/12/2026\r\nTime, CH1, CH2, CH3, CH4" + std::string(10000, ' ') + "\r\n",
     0, 0, {},
     "is not a KORVANT log: line 2 runs on for more than 4096 bytes without a line end, where a log's line is short: "
     "\"Time, CH1, CH2, CH3, CH4                ...\""},
    {"AnotherCsvFile", "Date,Open,High,Low,Close\r\n2026-12-10,1,2,0,1\r\n", 0, 0, {},
     "is not a KORVANT log: line 1 does not begin with \"KORVANT Log V1.0  \": \"Date,Open,High,Low,Close\""},
};

// Each test gets its own temporary folder, so every case writes log.csv afresh and the folder is
// removed with the fixture.
class LogFile : public testing::TestWithParam<FileCase> {
protected:
    // EXPECT rather than ASSERT, as ASSERT cannot be used in a function returning a value; the
    // explicit size writes embedded NUL bytes too, and the QFile closes at scope end, so the bytes
    // are on disk before LoadLog reads them.
    std::string Write(const std::string& contents)
    {
        const std::string path = dir.filePath("log.csv").toStdString();
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents.data(), static_cast<qint64>(contents.size()));
        return path;
    }

    QTemporaryDir dir;
};

}  // namespace

TEST_P(LogFile, LoadsReadingsOrSaysWhyNot)
{
    const FileCase& file = GetParam();
    const std::string path = Write(file.contents);
    // Both readers must refuse the same files; the full message is checked for LoadLog, only the
    // exception type for SummariseLog.
    if (file.error) {
        try {
            LoadLog(path);
            ADD_FAILURE() << "loaded";
        } catch (const ELogFormatError& e) {
            // In the quoted excerpts, a line is cut after 40 characters and followed by "...", and
            // bytes with no printable form appear as '?', as the all-0xff case shows.
            EXPECT_EQ(e.what(), path + " " + file.error);
        }
        EXPECT_THROW(SummariseLog(path), ELogFormatError);
        return;
    }
    const TLogData data = LoadLog(path);
    EXPECT_EQ(data.Path, path);
    EXPECT_EQ(data.Skipped, file.skipped);
    // ASSERT, so the loop below never indexes past the readings actually loaded.
    ASSERT_EQ(data.Readings.size(), file.readings);
    for (size_t i = 0; i < file.times.size(); ++i)
        EXPECT_NEAR(data.Readings[i].Time, file.times[i], 1e-9) << i;

    const TLogSummary summary = SummariseLog(path);
    EXPECT_EQ(summary.Readings, file.readings);
    EXPECT_EQ(summary.Skipped, file.skipped);
    // Span is the last reading's time less the first's, and 0 for no readings; in the first case
    // 1.5 s.
    EXPECT_NEAR(summary.Span, file.times.empty() ? 0 : file.times.back() - file.times.front(), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(LogReader, LogFile, testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// The log writer and the reader run under the same pinned format locale, so each must produce and
// accept the log's own fixed number format whatever the locale.
TEST(LogReader, ReadsBackWhatTheLogWritesInEachLocale)
{
    const QLocale locales[] = {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
                               QLocale(QLocale::Korean, QLocale::SouthKorea), QLocale(QLocale::Arabic, QLocale::Egypt),
                               QLocale(QLocale::Finnish, QLocale::Finland)};
    // The second set holds 65.535, the largest value the reader accepts, and the first has more
    // decimals than the log's three, hence the 0.0005 tolerance, half the last written digit.
    const std::array<float, 4> values[] = {{0.998f, 1.0234f, 0.98765f, 1.0f}, {65.535f, 0.0f, 0.5f, 2.0f}};
    QTemporaryDir dir;
    for (const QLocale& locale : locales) {
        const ScopedFormatLocale pinned(locale);
        const std::string path = dir.filePath(locale.name() + ".csv").toStdString();
        TCsvLog log;
        // The log starts one second before midnight; the second reading falls 300 ms into the next
        // day.
        log.Start(path, ToDateTime(2026, 12, 10, 23, 59, 59));
        log.WriteReading(values[0], ToDateTime(2026, 12, 10, 23, 59, 59));
        log.WriteReading(values[1], ToDateTime(2026, 12, 11, 0, 0, 0, 300));
        log.WriteReading(values[0], ToDateTime(2026, 12, 11, 13, 0, 0));
        log.Stop();
        ASSERT_TRUE(log.WaitUntilWritten(std::chrono::seconds(20)));  // the log writes on its own thread

        const TLogData data = LoadLog(path);
        ASSERT_EQ(data.Readings.size(), 3u) << locale.name().toStdString();
        EXPECT_EQ(data.Skipped, 0u);
        // The 300 ms are not in the expected time, and the day change adds 86400: the third
        // reading is 86400 + 46800 = 133200. With one reading per second nothing is spread, so the
        // times compare exactly.
        const double times[] = {86399, 86400, 86400 + Seconds(13, 0, 0)};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(data.Readings[i].Time, times[i]) << locale.name().toStdString() << " " << i;
            for (size_t c = 0; c < 4; ++c)
                EXPECT_NEAR(data.Readings[i].Lambda[c], values[i % 2][c], 0.0005f);
        }
    }
}

TEST(LogReader, SummaryIsTheSameTextInEveryLocale)
{
    TLogSummary summary;
    summary.Readings = 1234;
    summary.Skipped = 2;
    // Printed with one decimal, so 123.45 appears as 123.5.
    summary.Span = 123.45;
    for (size_t c = 0; c < 4; ++c) {
        // Channel values are thousandths, printed with three decimals: CH2 (c = 1) gets 800, 1000
        // and 1300, a mean of 1033.33 shown as 1.033.
        for (const double v : {800.0, 1000.0, 1200.0 + 100.0 * static_cast<double>(c)})
            summary.Channels[c].Add(v);
    }
    // CH3 becomes 800, 1000, 1400 and 1070: 4270 / 4 = 1067.5, shown as 1.068, so a half rounds
    // up.
    summary.Channels[2].Add(1070.0);  // a mean of 1067.5 thousandths, halfway
    // An emptied channel prints dashes instead of numbers.
    summary.Channels[3] = {};
    // German uses a decimal comma, yet the expected text has points: the summary's format does not
    // follow the locale.
    const ScopedFormatLocale german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(SummaryText(summary),
              "readings 1234 skipped 2 span 123.5 s\n"
              "CH1 min 0.800 mean 1.000 max 1.200\n"
              "CH2 min 0.800 mean 1.033 max 1.300\n"
              "CH3 min 0.800 mean 1.068 max 1.400\n"
              "CH4 min - mean - max -\n");
}

// Several gigabytes (a sparse file: a valid header, then nothing but zeros): the viewer
// refuses it at once. The summary reads any size through in constant memory; it is shown
// on a tenth of it, as reading the zeros of a sparse file takes the kernel seconds per
// gigabyte.
TEST(LogReader, AFileOfGigabytesNeitherCrashesNorHangs)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("huge.csv").toStdString();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, kHeader.data(), kHeader.size()), static_cast<ssize_t>(kHeader.size()));
    // Extends the file to 3 GiB (3221225472 bytes) of zeros without allocating them; 3221225472 >>
    // 20 is the 3072 MB in the message.
    ASSERT_EQ(::ftruncate(fd, off_t{3} << 30), 0);
    ::close(fd);
    try {
        LoadLog(path);
        ADD_FAILURE() << "loaded";
    } catch (const ELogFormatError& e) {
        EXPECT_EQ(e.what(), path + " is too large to view: 3072 MB, where the viewer takes up to 256 MB. "
                                   "korvant-view --summary reads a log of any size.");
    }
    // Cut down to 300 MiB so the summary reads through it quickly; the zeros after the header form
    // a single line without an end, hence one skipped line and no readings.
    ASSERT_EQ(::truncate(path.c_str(), off_t{300} << 20), 0);
    const TLogSummary summary = SummariseLog(path);
    EXPECT_EQ(summary.Readings, 0u);
    EXPECT_EQ(summary.Skipped, 1u);
}

namespace {

// column: name, what to make at the path (returns the path to read), what the message
// calls it
struct OtherFile {
    const char* name;
    // Receives the path to use and a slot for a writer; the slot is owned by the test body, so a
    // writer put there keeps running through both reads.
    std::function<std::string(const std::string& path, std::unique_ptr<EndlessFifo>& writer)> make;
    const char* kind;
};

void PrintTo(const OtherFile& f, std::ostream* out)
{
    *out << f.name;
}

class NotARegularFile : public testing::TestWithParam<OtherFile> {};

const std::string kReading = "14:03:27, 1.000, 1.000, 1.000, 1.000\r";

const OtherFile kOtherFiles[] = {
    {"APipeWithAWriterThatKeepsWriting",
     [](const std::string& path, std::unique_ptr<EndlessFifo>& writer) {
         // With the writer always feeding the pipe, a reader that opened and read it would never
         // reach an end.
         writer = std::make_unique<EndlessFifo>(path, kHeader, kReading);
         return path;
     },
     "a named pipe (FIFO)"},
    {"ADeviceWithoutEnd", [](const std::string&, std::unique_ptr<EndlessFifo>&) { return std::string("/dev/zero"); },
     "a character device"},
    {"ASocket",
     [](const std::string& path, std::unique_ptr<EndlessFifo>&) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // Copies at most sizeof sun_path - 1 bytes, so the value-initialised address keeps a
         // terminating zero.
         path.copy(address.sun_path, sizeof address.sun_path - 1);
         EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         ::close(fd);
         return path;
     },
     "a socket"},
    {"AFolder",
     [](const std::string& path, std::unique_ptr<EndlessFifo>&) {
         EXPECT_EQ(::mkdir(path.c_str(), 0755), 0);
         return path;
     },
     "a folder"},
};

}  // namespace

// Refused before anything is read, and opening one never waits for a writer.
TEST_P(NotARegularFile, IsRefusedAtOnceNamingWhatItIs)
{
    const Watchdog watchdog;
    QTemporaryDir dir;
    std::unique_ptr<EndlessFifo> writer;
    const std::string path = GetParam().make(dir.filePath("log.csv").toStdString(), writer);
    // An EInOutError with this text, not an ELogFormatError, since nothing is read.
    const std::string message =
        "Cannot open log file " + path + ": it is " + GetParam().kind + "; logs are read from regular files only";
    // The unary plus turns each captureless lambda into a plain function pointer, so both share
    // one type and the braced list can be iterated.
    for (const auto read : {+[](const std::string& p) { LoadLog(p); }, +[](const std::string& p) { SummariseLog(p); }}) {
        try {
            read(path);
            ADD_FAILURE() << "read";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LogReader, NotARegularFile, testing::ValuesIn(kOtherFiles),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// A log of `lines` readings of 10 a second from 14:00:00, every line the same length.
std::string Readings(int from, int lines)
{
    std::string text;
    for (int i = from; i < from + lines; ++i) {
        // Each line is 38 bytes, so 64 leaves room for the terminating zero.
        char line[64];
        // Ten lines per second from 14:00:00, the hour taken modulo 24: i = 25 gives 50402 s,
        // "14:00:02". Passing from continues the times of an earlier batch.
        const int second = 14 * 3600 + i / 10;
        std::snprintf(line, sizeof line, "%02d:%02d:%02d, 1.000, 0.900, 1.100, 0.800\r\n", second / 3600 % 24,
                      second / 60 % 60, second % 60);
        text += line;
    }
    return text;
}

void Append(const std::string& path, const std::string& text)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::Append));
    // The QFile closes at the end of the function, so the appended text is on disk before the
    // caller goes on.
    ASSERT_EQ(file.write(text.data(), static_cast<qint64>(text.size())), static_cast<qint64>(text.size()));
}

}  // namespace

// A log that grows while it is read (korvant-log still writing it) is read as it was at
// opening: what comes later waits for the next read.
TEST(LogReader, ReadsAGrowingLogUpToItsSizeAtOpening)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("growing.csv").toStdString();
    // At 38 bytes a line, some 3.8 MB after the header.
    constexpr int kLines = 100000;  // some 4 MB: several chunks
    Append(path, kHeader + Readings(0, kLines));
    const std::string more = Readings(kLines, kLines);
    int grown = 0;
    // The first three progress calls each append another kLines lines while the read is under way.
    const TReadProgress growing{.OnProgress = [&](std::uint64_t, std::uint64_t) {
        if (grown++ < 3)
            Append(path, more);
    },
                                 .Stop = {}};
    // kMaxLogBytes is passed only because the progress argument comes third.
    const TLogData data = LoadLog(path, kMaxLogBytes, growing);
    EXPECT_EQ(data.Readings.size(), static_cast<size_t>(kLines));
    EXPECT_EQ(data.Skipped, 0u);
    // At least three calls, so all three appends happened during the read, and the count above
    // shows none of them was taken in.
    EXPECT_GE(grown, 3);
    // A fresh read sees the original lines and the three appended batches.
    EXPECT_EQ(LoadLog(path).Readings.size(), static_cast<size_t>(4 * kLines)) << "read again, with what was added";
}

// Progress after each chunk up to the size at opening; a stop ends the read at the next.
TEST(LogReader, TellsProgressAndStopsWhenAsked)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("log.csv").toStdString();
    Append(path, kHeader + Readings(0, 100000));
    const std::uint64_t size = QFileInfo(QString::fromStdString(path)).size();
    std::vector<std::uint64_t> done;
    const TReadProgress told{.OnProgress = [&](std::uint64_t bytes, std::uint64_t total) {
        EXPECT_EQ(total, size);
        done.push_back(bytes);
    },
                               .Stop = {}};
    EXPECT_EQ(LoadLog(path, kMaxLogBytes, told).Readings.size(), 100000u);
    // The file spans several chunks, each reported once, in increasing order, ending exactly at
    // the size read before loading.
    ASSERT_GE(done.size(), 3u);
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_EQ(done.back(), size);

    std::stop_source stop;
    size_t chunks = 0;
    // The stop is asked for from the first progress call, so the read must throw before reading
    // any further chunk.
    const TReadProgress stopped{.OnProgress = [&](std::uint64_t, std::uint64_t) {
                                    ++chunks;
                                    stop.request_stop();
                                },
                                .Stop = stop.get_token()};
    EXPECT_THROW(LoadLog(path, kMaxLogBytes, stopped), ELogReadCancelled);
    EXPECT_EQ(chunks, 1u) << "no chunk read after the stop";
}

TEST(LogReader, AMissingFileNamesTheSystemsReason)
{
    try {
        LoadLog("/nonexistent/drive.csv");
        ADD_FAILURE() << "loaded";
    } catch (const EInOutError& e) {
        // The text after the colon is the system's description of the open error for a missing
        // path.
        EXPECT_STREQ(e.what(), "Cannot open log file /nonexistent/drive.csv: No such file or directory");
    }
}
