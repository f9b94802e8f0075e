// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/comm/SerialDevices.h"
#include "tests/support/HeldTerminal.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/ScopedConfigHome.h"
#include "tests/support/SimProcess.h"
#include "tests/support/SysfsFixture.h"

using namespace comm;

namespace {

// The fixture lists devices from a fake sysfs and dev tree plus a per-user port folder, and turns
// each entry into one text row so that a whole listing can be compared as a vector of strings.
class SerialDevicesTest : public testing::Test {
protected:
    // One line per device: "numbers path kind [maker|product|serial] by-id=name denied",
    // paths below the fixture's dev/ written as dev/...
    std::vector<std::string> Listed() const
    {
        std::vector<std::string> rows;
        for (const SerialDeviceEntry& device : ListSerialDevices(sources))
            rows.push_back(Describe(device));
        return rows;
    }

    // Numbers are joined by commas in the order the entry holds them, with "-" when none. Each
    // flag adds a suffix only when set, so a plain row such as "2 dev/ttyS1 uart" has no trailing
    // words.
    std::string Describe(const SerialDeviceEntry& device) const
    {
        std::string numbers;
        for (const int n : device.numbers)
            numbers += (numbers.empty() ? "" : ",") + std::to_string(n);
        std::string row = (numbers.empty() ? "-" : numbers) + " " + Short(device.path);
        switch (device.kind) {
        case SerialDeviceKind::Usb:
            row += " usb [" + device.maker + "|" + device.product + "|" + device.serialNumber + "]";
            break;
        case SerialDeviceKind::Uart:
            row += " uart";
            break;
        case SerialDeviceKind::Linked:
            row += " linked";
            break;
        }
        if (!device.byId.empty())
            row += " by-id=" + Short(device.byId);
        if (!device.mayOpen)
            row += " denied";
        if (device.dangling)
            row += " dangling";
        if (!device.session.empty())
            row += " session=" + device.session;
        return row;
    }

    std::string Short(const std::string& path) const
    {
        const std::string dev = machine.DevRoot() + "/";
        return path.starts_with(dev) ? "dev/" + path.substr(dev.size()) : path;
    }

    SysfsFixture machine;
    ScopedConfigHome home;
    // This member must stay declared after machine and home, since it is built from their roots.
    // Tests may replace its fields before calling Listed().
    DeviceSources sources{machine.SysRoot(), machine.DevRoot(), home.PortDir(), MayOpenDevice};
};

}  // namespace

// The expected rows are sorted: numbered devices in ascending number order, then unnumbered
// devices by path.
TEST_F(SerialDevicesTest, ListsAdaptersAndFittedUartsWithTheirNumbers)
{
    machine.AddUsb("ttyUSB0", {"FTDI", "FT232R USB UART", "A50285BI"}, "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    const std::string acm = machine.AddUsb("ttyACM0", {"Arduino (www.arduino.cc)", "Arduino Uno", ""});
    // Empty strings still give a usb row with empty brackets.
    machine.AddUsb("ttyUSB1", {"", "", ""});                                        // names nothing
    // In the listing, the escape byte shows as '?', only the text before the newline is kept, and
    // the 300-character serial is cut to 256.
    machine.AddUsb("ttyUSB2", {"Evil\x1b[2J", "two\nlines", std::string(300, 'x')});  // untrusted strings
    machine.AddUsb("ttyUSB40", {"Prolific Technology Inc.", "USB-Serial Controller", ""});
    machine.AddUsb("ttyUSB3", {"FTDI", "gone", ""});
    // A device known to sysfs without a node is left out of the listing. So are the unfitted ttyS0
    // and the console tty0.
    machine.RemoveNode("ttyUSB3");  // in sysfs, no node yet
    machine.AddUart("ttyS0", 0);    // a UART node without a port fitted
    machine.AddUart("ttyS1", 4);
    machine.AddUart("ttyAMA0", 95);  // a UART that the fixed table does not name
    machine.AddConsole("tty0");
    // Only ttyACM0 is refused, so only its row carries "denied".
    sources.mayOpen = [&](const std::string& path) { return path != acm; };

    const std::vector<std::string> expected{
        "2 dev/ttyS1 uart",
        "33 dev/ttyUSB0 usb [FTDI|FT232R USB UART|A50285BI] by-id=dev/serial/by-id/"
        "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
        "34 dev/ttyUSB1 usb [||]",
        "35 dev/ttyUSB2 usb [Evil?[2J|two|" + std::string(256, 'x') + "]",
        "65 dev/ttyACM0 usb [Arduino (www.arduino.cc)|Arduino Uno|] denied",
        "- dev/ttyAMA0 uart",
        "- dev/ttyUSB40 usb [Prolific Technology Inc.|USB-Serial Controller|]",
    };
    EXPECT_EQ(Listed(), expected);
}

// A link's number comes before the number the table gives the same device, as in "40,33". A link
// also takes a number away from whatever the table put there.
TEST_F(SerialDevicesTest, LinksGiveTheirNumbersAndEachDeviceIsListedOnce)
{
    const std::string usb0 = machine.AddUsb("ttyUSB0", {"FTDI", "FT232R USB UART", "A1"});
    machine.AddUsb("ttyACM0", {"Arduino", "Uno", ""});
    machine.AddUsb("ttyACM1", {"Arduino", "Mega", ""});
    const std::string usb40 = machine.AddUsb("ttyUSB40", {"FTDI", "far", ""});
    machine.AddUart("ttyS9", 0);  // the table's COM10, no port fitted
    SimProcess sim({"--com", "9"});
    home.Link("com12", sim.DevicePath());      // a second name for the stand-in
    home.Link("COM40", usb0);                  // a link beside the table's COM33
    // The dangling link takes 66, so ttyACM1 is listed with no number at all.
    home.Link("COM66", "/nonexistent/ttyX");   // leads nowhere, yet shadows the table's ttyACM1
    // A zero-padded name gives no number, so ttyUSB40 keeps "-".
    home.Link("COM010", usb40);                // not what opening port 10 looks for

    const std::vector<std::string> expected{
        "9,12 " + sim.DevicePath() + " linked",
        "40,33 dev/ttyUSB0 usb [FTDI|FT232R USB UART|A1]",
        "65 dev/ttyACM0 usb [Arduino|Uno|]",
        "66 /nonexistent/ttyX linked dangling",
        "- dev/ttyACM1 usb [Arduino|Mega|]",
        "- dev/ttyUSB40 usb [FTDI|far|]",
    };
    EXPECT_EQ(Listed(), expected);
    // Every number listed opens that device (or fails on the missing target).
    for (const SerialDeviceEntry& device : ListSerialDevices(sources)) {
        for (const int n : device.numbers) {
            const std::string opened = ResolveDevicePath("COM" + std::to_string(n), sources.portDir, sources.devRoot);
            EXPECT_EQ(opened, device.path) << n;
        }
    }
}

TEST_F(SerialDevicesTest, NothingThereListsNothing)
{
    // Missing roots give an empty list rather than an error.
    sources.sysRoot = machine.SysRoot() + "/missing";
    sources.portDir = home.PortDir() + "/missing";
    EXPECT_TRUE(Listed().empty());
}

TEST_F(SerialDevicesTest, MarksASessionsTerminalAndLinksThatLeadNowhere)
{
    PseudoTerminal shell;
    // The pseudo-terminal becomes the controlling terminal of a separate session. Its row then
    // names that process and its pid.
    const HeldTerminal session([&] { return HeldTerminal::LeadSessionOn(shell.SlavePath(), false); });
    ASSERT_EQ(session.Result(), 0);
    SimProcess sim;
    home.Link("COM12", shell.SlavePath());  // left behind, its terminal now a shell's
    home.Link("COM13", "/nonexistent/ttyX");
    home.Link("com14", "/nonexistent/ttyX");
    // A link to a folder counts as dangling, just like a link to a missing path. Two links to the
    // same missing target merge into one "13,14" row.
    home.Link("COM15", home.Path());         // a folder is no device
    home.Link("COM16", sim.DevicePath());

    const std::vector<std::string> expected{
        "12 " + shell.SlavePath() + " linked session=" + HeldTerminal::OwnName() + " (pid " +
            std::to_string(session.Pid()) + ")",
        "13,14 /nonexistent/ttyX linked dangling",
        "15 " + home.Path() + " linked dangling",
        "16 " + sim.DevicePath() + " linked",
    };
    EXPECT_EQ(Listed(), expected);
}
