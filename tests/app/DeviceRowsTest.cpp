// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <ostream>

#include "app/DeviceRows.h"

namespace {

// One folder layout for DeviceHint: where the port directory sits under the temporary home,
// whether it is made beforehand, which entries it already holds, and the exact hint text expected.
struct HintCase {
    const char* portDir;  // below the temporary home folder
    bool exists;
    // Only the names matter; each is created as an empty file.
    std::vector<const char*> names;  // files already in it
    const char* expected;            // ~ is the home folder
};

class DeviceHintTest : public testing::TestWithParam<HintCase> {
protected:
    // HOME is pointed at the temporary folder so the hint can show the directory as ~/...; `home`
    // is a member built before this body runs, so its path is ready here.
    DeviceHintTest() : FOldHome(qgetenv("HOME")) { qputenv("HOME", home.path().toUtf8()); }
    // Restores HOME before the members are destroyed, so the temporary folder goes away only after
    // the variable no longer points at it.
    ~DeviceHintTest() override { qputenv("HOME", FOldHome); }

    QTemporaryDir home;

private:
    QByteArray FOldHome;
};

}  // namespace

TEST_P(DeviceHintTest, SuggestsALinkUnderAFreeNumber)
{
    const HintCase& c = GetParam();
    const QString dir = home.path() + "/" + c.portDir;
    // When the directory is left unmade, the expected hint begins with mkdir -p.
    if (c.exists) {
        ASSERT_TRUE(QDir().mkpath(dir));
    }
    for (const char* name : c.names) {
        QFile file(dir + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    comm::SerialDeviceEntry device;
    device.path = "/dev/ttyUSB40";
    // The third argument is the port directory itself, not its parent; 255 is the same upper bound
    // the other tests pass.
    EXPECT_EQ(DeviceHint(device, 0, dir, 255).toStdString(), c.expected);
}

// Case two expects COM99 because lowercase com97 takes 97 just as COM98 takes 98, while COM1 lies
// below and changes nothing. Case four expects a folder name with a space to be quoted in single
// quotes.
INSTANTIATE_TEST_SUITE_P(
    Folders, DeviceHintTest,
    testing::Values(
        // port directory       exists  names there         hint
        HintCase{".config/korvant/ports", true, {}, "To open /dev/ttyUSB40, link a number to it:\n"
                                                    "ln -s /dev/ttyUSB40 ~/.config/korvant/ports/COM97"},
        HintCase{"ports", true, {"com97", "COM98", "COM1"}, "To open /dev/ttyUSB40, link a number to it:\n"
                                                            "ln -s /dev/ttyUSB40 ~/ports/COM99"},
        HintCase{"new/ports", false, {}, "To open /dev/ttyUSB40, link a number to it:\n"
                                         "mkdir -p ~/new/ports && ln -s /dev/ttyUSB40 ~/new/ports/COM97"},
        HintCase{"my ports", true, {}, "To open /dev/ttyUSB40, link a number to it:\n"
                                       "ln -s /dev/ttyUSB40 ~/'my ports'/COM97"}));

TEST(DeviceRows, ANumberTheSpinBoxCannotTakeReachesNothing)
{
    comm::SerialDeviceEntry device;
    device.path = "/dev/ttyUSB0";
    device.numbers = {300, 33};
    // 300 is above the bound 255 and is passed over, so 33 is the number reached.
    EXPECT_EQ(ReachableNumber(device, 1, 255), 33);
    device.numbers = {300};
    device.mayOpen = false;
    // With no number within the bounds the result is 0, which the row lines then report as "no
    // number opens it".
    ASSERT_EQ(ReachableNumber(device, 1, 255), 0);
    const QStringList lines = DeviceRowLines(device, 0);
    EXPECT_EQ(lines.front(), "/dev/ttyUSB0");
    EXPECT_TRUE(lines.contains("no number opens it: link a name to it in the port directory"));
    EXPECT_TRUE(lines.contains("no permission: this user may not open it"));
    // With both problems present, the hint still begins with the linking advice rather than the
    // permission one.
    EXPECT_EQ(DeviceHint(device, 0, "/nonexistent", 255).left(8), "To open ") << "no number comes before permission";
}

namespace {

struct MarkedCase {
    const char* what;
    bool dangling;
    const char* session;
    std::vector<const char*> lines;
    const char* hint;
};

// Lets gtest print a failing case by its `what` text instead of a byte dump.
void PrintTo(const MarkedCase& c, std::ostream* os)
{
    *os << c.what;
}

class MarkedLinkTest : public testing::TestWithParam<MarkedCase> {};

}  // namespace

TEST_P(MarkedLinkTest, SaysWhatIsBehindTheLink)
{
    const MarkedCase& c = GetParam();
    comm::SerialDeviceEntry device;
    device.kind = comm::SerialDeviceKind::Linked;
    device.path = "/dev/pts/4";
    device.numbers = {9};
    // Dangling and session choose the second row line and the hint; with neither set, the hint is
    // empty.
    device.dangling = c.dangling;
    device.session = c.session;
    QStringList lines;
    for (const char* line : c.lines)
        lines << line;
    EXPECT_EQ(DeviceRowLines(device, 9), lines);
    // For a linked device the expected hints name only the link's target, not the port directory
    // passed here.
    EXPECT_EQ(DeviceHint(device, 9, "/nonexistent", 255).toStdString(), c.hint);
}

// The generator names each instantiation after `what`, so every `what` must be a valid test-name
// identifier.
INSTANTIATE_TEST_SUITE_P(
    Links, MarkedLinkTest,
    testing::Values(
        // what      dangling  session            row lines, hint
        MarkedCase{"session", false, "bash (pid 812)",
                   {"COM9    /dev/pts/4", "linked in the port directory",
                    "a session's terminal: not opened"},
                   "/dev/pts/4 is the terminal of a session of bash (pid 812), not a serial port: "
                   "\"Open Port\" refuses it. Remove the link that leads there."},
        MarkedCase{"dangling", true, "",
                   {"COM9    /dev/pts/4", "linked in the port directory, leads nowhere"},
                   "Nothing is at /dev/pts/4, where the link leads: \"Open Port\" will fail. "
                   "Remove the link or point it at the device."},
        MarkedCase{"fine", false, "", {"COM9    /dev/pts/4", "linked in the port directory"}, ""}),
    [](const testing::TestParamInfo<MarkedCase>& info) { return info.param.what; });
