// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "platform/comm/DevicePath.h"

namespace reconnect {

// Where devices and the names that lead to them appear. Tests point them at a fixture.
struct DeviceRoots {
    std::string portDir = comm::PortDirectory();
    std::string devRoot = "/dev";
};

// The device a port waits for once its own has gone, and how it is known again:
// - PortLink: the port's name is a link in the port directory. Whatever that link leads to
//   when it is there again is the device (a bridge or a stand-in makes the link anew,
//   often to another pseudo-terminal; a link to a stable name leads to the same adapter).
// - StableName: the device had a name in <devRoot>/serial/by-id. A USB adapter comes back
//   under the same name, though perhaps as another ttyUSB number; that name is opened.
// - Path: anything else comes back under the same path.
//
// A pseudo-terminal's number goes to whichever program asks next, so a pseudo-terminal
// that appears under the old number is not the device that went: behind a link it counts
// only once the link has been made anew (by the stand-in or bridge that serves it), and a
// pseudo-terminal opened by its path is not waited for at all.
struct AwaitedDevice {
    enum class Kind { PortLink, StableName, Path };
    Kind kind = Kind::Path;
    std::string name;  // the port's name (PortLink), the stable name, or the path
    std::vector<std::string> folders;  // where its return shows, for the device watcher
    bool waitable = true;  // false: nothing tells this device again (a pseudo-terminal's path)
    // PortLink to a pseudo-terminal: the link as it was (inode and change time), which
    // must have been made anew.
    bool needsNewLink = false;
    std::string linkStamp;
};

// The name in <devRoot>/serial/by-id that leads to the same node as path, or "" when none.
std::string StableName(const std::string& path, const std::string& devRoot);

// What to wait for. portName: the formatted device name (COM6, or a path); stableName: what
// StableName said while the device was still there.
AwaitedDevice Await(const std::string& portName, const std::string& stableName, const DeviceRoots& roots);

// Whether the awaited device is there now: its name leads, through every link, to a
// character device. Opens nothing.
bool IsBack(const AwaitedDevice& awaited, const DeviceRoots& roots);

// The path to open instead of the port's own name, or "" to open the port as it is named.
std::string OpenPath(const AwaitedDevice& awaited);

}  // namespace reconnect
