// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

// How a device that went away is known again, on a fixture of links: nodes are links to
// /dev/null, a character device every machine has.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <string>
#include <vector>

#include "reconnect/AwaitedDevice.h"

namespace fs = std::filesystem;
using reconnect::AwaitedDevice;

namespace {

class AwaitedDeviceTest : public testing::Test {
protected:
    AwaitedDeviceTest()
    {
        roots.portDir = dir.filePath("ports").toStdString();
        roots.devRoot = dir.filePath("dev").toStdString();
        fs::create_directories(roots.portDir);
        fs::create_directories(ById());
    }

    std::string Dev(const std::string& name) const { return roots.devRoot + "/" + name; }
    std::string ById() const { return roots.devRoot + "/serial/by-id"; }
    // A USB adapter plugged in as node, with its stable name.
    void Plug(const std::string& node, const std::string& stable = "usb-Maker_Adapter_A1-if00-port0") const
    {
        fs::create_symlink("/dev/null", Dev(node));
        fs::create_symlink("../../" + node, ById() + "/" + stable);
    }
    void Unplug(const std::string& node, const std::string& stable = "usb-Maker_Adapter_A1-if00-port0") const
    {
        fs::remove(Dev(node));
        fs::remove(ById() + "/" + stable);
    }

    QTemporaryDir dir;
    reconnect::DeviceRoots roots;
};

}  // namespace

TEST_F(AwaitedDeviceTest, AUsbAdapterIsKnownByItsStableNameThoughItReturnsAsAnotherNode)
{
    Plug("ttyUSB0");
    const std::string stable = reconnect::StableName(Dev("ttyUSB0"), roots.devRoot);
    EXPECT_EQ(stable, ById() + "/usb-Maker_Adapter_A1-if00-port0");
    const AwaitedDevice awaited = reconnect::Await("COM33", stable, roots);
    EXPECT_EQ(awaited.kind, AwaitedDevice::Kind::StableName);
    EXPECT_EQ(awaited.folders, std::vector<std::string>{ById()});
    EXPECT_EQ(reconnect::OpenPath(awaited), stable);

    Unplug("ttyUSB0");
    EXPECT_FALSE(reconnect::IsBack(awaited, roots));
    Plug("ttyUSB0", "usb-Other_Adapter_B2-if00-port0");  // another adapter took the number
    EXPECT_FALSE(reconnect::IsBack(awaited, roots));
    Plug("ttyUSB1");
    EXPECT_TRUE(reconnect::IsBack(awaited, roots));
}

TEST_F(AwaitedDeviceTest, APortLinkIsFollowedWhereverItLeadsOnceItIsThereAgain)
{
    Plug("ttyUSB0");
    fs::create_symlink(ById() + "/usb-Maker_Adapter_A1-if00-port0", roots.portDir + "/COM20");
    const AwaitedDevice awaited = reconnect::Await("com20", "", roots);
    EXPECT_EQ(awaited.kind, AwaitedDevice::Kind::PortLink);
    EXPECT_EQ(awaited.folders, (std::vector<std::string>{roots.portDir, ById()}));
    EXPECT_EQ(reconnect::OpenPath(awaited), "");  // opened by the port's own name

    Unplug("ttyUSB0");
    EXPECT_FALSE(reconnect::IsBack(awaited, roots));
    // A bridge takes its link away with the device, and makes it anew to another terminal;
    // meanwhile the name does not fall through to the fixed table's /dev/ttyS19.
    fs::remove(roots.portDir + "/COM20");
    fs::create_symlink("/dev/null", Dev("ttyS19"));
    EXPECT_FALSE(reconnect::IsBack(awaited, roots));
    fs::create_symlink(Dev("ttyS19"), roots.portDir + "/COM20");
    EXPECT_TRUE(reconnect::IsBack(awaited, roots));
}

TEST_F(AwaitedDeviceTest, AnythingElseComesBackUnderTheSamePath)
{
    const AwaitedDevice awaited = reconnect::Await("COM4", "", roots);
    EXPECT_EQ(awaited.kind, AwaitedDevice::Kind::Path);
    EXPECT_EQ(awaited.name, Dev("ttyS3"));
    EXPECT_EQ(awaited.folders, (std::vector<std::string>{roots.devRoot, roots.portDir}));
    EXPECT_FALSE(reconnect::IsBack(awaited, roots));
    fs::create_directories(Dev("sub"));  // not a device
    fs::create_symlink(Dev("sub"), Dev("ttyS3"));
    EXPECT_FALSE(reconnect::IsBack(awaited, roots));
    fs::remove(Dev("ttyS3"));
    fs::create_symlink("/dev/null", Dev("ttyS3"));
    EXPECT_TRUE(reconnect::IsBack(awaited, roots));
    EXPECT_EQ(reconnect::StableName(Dev("ttyS3"), roots.devRoot), "");
}

// A pseudo-terminal's number goes to whoever asks next: the old number showing up again is
// not the stand-in's device until the stand-in has made its link anew.
TEST_F(AwaitedDeviceTest, APseudoTerminalCountsOnlyOnceItsLinkIsMadeAnew)
{
    fs::create_directories(Dev("pts"));
    fs::create_symlink("/dev/null", Dev("pts/3"));
    fs::create_symlink(Dev("pts/3"), roots.portDir + "/COM9");
    const AwaitedDevice awaited = reconnect::Await("COM9", "", roots);
    EXPECT_EQ(awaited.kind, AwaitedDevice::Kind::PortLink);
    EXPECT_TRUE(awaited.waitable);
    EXPECT_TRUE(awaited.needsNewLink);
    EXPECT_FALSE(reconnect::IsBack(awaited, roots)) << "another program's terminal under the old number";
    fs::remove(roots.portDir + "/COM9");
    fs::create_symlink(Dev("pts/3"), roots.portDir + "/COM9");
    EXPECT_TRUE(reconnect::IsBack(awaited, roots));

    const AwaitedDevice byPath = reconnect::Await(Dev("pts/3"), "", roots);
    EXPECT_EQ(byPath.kind, AwaitedDevice::Kind::Path);
    EXPECT_FALSE(byPath.waitable);
    EXPECT_FALSE(reconnect::IsBack(byPath, roots));
}
