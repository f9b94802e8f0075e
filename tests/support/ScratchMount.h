// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QTemporaryDir>

#include <memory>
#include <string>

// A filesystem of its own for one test, as root: a loop-mounted ext4 image that can be
// frozen (a medium that stops answering), or a small tmpfs (a disk that fills). Where it
// cannot be made (no root, no loop devices), Make returns null and says why, for a skip.
// The destructor thaws and unmounts it, whatever the test did.
class ScratchMount {
public:
    enum class Kind { FreezableExt4, Tmpfs };
    // sizeKb: the size of the tmpfs; the ext4 image is 32 MB.
    static std::unique_ptr<ScratchMount> Make(Kind kind, std::string& whyNot, int sizeKb = 0);
    ~ScratchMount();
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    // A path below the mount point.
    std::string Path(const std::string& name) const;
    // Stops every write to the filesystem until Thaw (fsfreeze); whether it worked.
    bool Freeze();
    bool Thaw();

private:
    ScratchMount() = default;

    QTemporaryDir FDir;
    std::string FMountPoint;
    bool FMounted = false;
    bool FFrozen = false;
};
