// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reconnect/AwaitedDevice.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace reconnect {

namespace {

namespace fs = std::filesystem;

bool IsCharacterDevice(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

bool IsPseudoTerminal(const std::string& path, const std::string& devRoot)
{
    std::error_code error;
    const std::string real = fs::weakly_canonical(path, error).string();
    // The first test catches a path already under devRoot's pts folder. The second resolves links
    // and always compares against the real /dev/pts, whatever devRoot is.
    return path.starts_with(devRoot + "/pts/") || real.starts_with("/dev/pts/");
}

// The link's inode and change time: a link made anew differs.
std::string LinkStamp(const std::string& dir, const std::string& name)
{
    std::error_code error;
    // Entries are matched case-insensitively, so "com6" finds the link "COM6". lstat stamps the
    // link itself, not its target: a link with inode 812 and change time 90 s 5 ns gives
    // "812.90.5". A missing link or a failed lstat gives "".
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        if (::strcasecmp(it->path().filename().c_str(), name.c_str()) != 0)
            continue;
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) != 0)
            return {};
        return std::to_string(info.st_ino) + "." + std::to_string(info.st_ctim.tv_sec) + "." +
               std::to_string(info.st_ctim.tv_nsec);
    }
    return {};
}

std::string Folder(const std::string& path)
{
    return fs::path(path).parent_path().string();
}

void AddFolder(std::vector<std::string>& folders, const std::string& folder)
{
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
        folders.push_back(folder);
}

}  // namespace

std::string StableName(const std::string& path, const std::string& devRoot)
{
    std::error_code error;
    // canonical follows every link, so a by-id entry matches when it resolves to the very node the
    // port's path resolves to. A failure to read the folder ends the loop and gives "", as does a
    // path that no longer resolves.
    const fs::path node = fs::canonical(path, error);
    if (error)
        return {};
    const fs::path dir = fs::path(devRoot) / "serial" / "by-id";
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        std::error_code own;
        if (fs::canonical(it->path(), own) == node && !own)
            return it->path().string();
    }
    return {};
}

AwaitedDevice Await(const std::string& portName, const std::string& stableName, const DeviceRoots& roots)
{
    AwaitedDevice awaited;
    // A leading '/' marks a path, so no port-directory link is looked up for it.
    const bool isPath = !portName.empty() && portName.front() == '/';
    // The order of choice is a live link under the port's name first, then the stable name found
    // while the device was there, then the plain path.
    if (const std::string target = isPath ? std::string() : comm::LinkedPath(roots.portDir, portName);
        !target.empty()) {
        awaited.kind = AwaitedDevice::Kind::PortLink;
        awaited.name = portName;
        awaited.needsNewLink = IsPseudoTerminal(target, roots.devRoot);
        if (awaited.needsNewLink)
            awaited.linkStamp = LinkStamp(roots.portDir, portName);
        AddFolder(awaited.folders, roots.portDir);
        // A link to a stable name: that name's folder shows the adapter's return.
        AddFolder(awaited.folders, Folder(target));
        return awaited;
    }
    if (!stableName.empty()) {
        awaited.kind = AwaitedDevice::Kind::StableName;
        awaited.name = stableName;
        AddFolder(awaited.folders, Folder(stableName));
        return awaited;
    }
    awaited.kind = AwaitedDevice::Kind::Path;
    awaited.name = comm::ResolveDevicePath(portName, roots.portDir, roots.devRoot);
    // A pseudo-terminal's path is never waited for, since its number may go to another program.
    awaited.waitable = !IsPseudoTerminal(awaited.name, roots.devRoot);
    AddFolder(awaited.folders, Folder(awaited.name));
    // A link made in the port directory meanwhile takes the name over.
    if (!isPath)
        AddFolder(awaited.folders, roots.portDir);
    return awaited;
}

bool IsBack(const AwaitedDevice& awaited, const DeviceRoots& roots)
{
    switch (awaited.kind) {
    case AwaitedDevice::Kind::PortLink:
        // A link that is gone does not hand the name to the fixed table meanwhile.
        return IsCharacterDevice(comm::LinkedPath(roots.portDir, awaited.name)) &&
               (!awaited.needsNewLink || LinkStamp(roots.portDir, awaited.name) != awaited.linkStamp);
    case AwaitedDevice::Kind::StableName:
        return IsCharacterDevice(awaited.name);
    case AwaitedDevice::Kind::Path:
        break;
    }
    return awaited.waitable && IsCharacterDevice(awaited.name);
}

std::string OpenPath(const AwaitedDevice& awaited)
{
    // A PortLink reopens by the port's own name, so it picks up whatever the remade link now leads
    // to.
    return awaited.kind == AwaitedDevice::Kind::StableName ? awaited.name : std::string();
}

}  // namespace reconnect
