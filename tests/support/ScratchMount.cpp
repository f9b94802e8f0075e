// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/support/ScratchMount.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// Runs a command without a shell; empty when it succeeded, else what it said.
std::string Run(const QString& program, const QStringList& arguments)
{
    // Merged channels put stderr into the text returned on failure.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(30000))
        return program.toStdString() + " did not start";
    // Not finishing within 60 s, dying by a signal or exiting nonzero all count as failure. The
    // output is trimmed, and empty output leaves just "<program> failed".
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const std::string said = process.readAll().trimmed().toStdString();
        return program.toStdString() + " failed" + (said.empty() ? "" : ": " + said);
    }
    return {};
}

}  // namespace

std::unique_ptr<ScratchMount> ScratchMount::Make(Kind kind, std::string& whyNot, int sizeKb)
{
    // Only the effective user id is checked.
    if (::geteuid() != 0) {
        whyNot = "mounting a filesystem of its own needs root";
        return nullptr;
    }
    // new is used because the constructor is private, which make_unique cannot reach.
    std::unique_ptr<ScratchMount> mount(new ScratchMount);
    // The mount point lies inside FDir. The destructor's body unmounts it before FDir, a member,
    // is removed.
    const QString point = mount->FDir.filePath("mnt");
    QDir().mkpath(point);
    mount->FMountPoint = point.toStdString();
    if (kind == Kind::Tmpfs) {
        // For example, sizeKb 64 gives "size=64k". "korvant-test" is the source name the mount
        // shows.
        whyNot = Run("mount", {"-t", "tmpfs", "-o", QString("size=%1k").arg(sizeKb), "korvant-test", point});
    } else {
        const QString image = mount->FDir.filePath("ext4.img");
        QFile file(image);
        // 32 << 20 is 33554432 bytes, the 32 MB image.
        if (!file.open(QIODevice::WriteOnly) || !file.resize(32 << 20)) {
            whyNot = "cannot make the image " + image.toStdString();
            return nullptr;
        }
        file.close();
        // -F makes mkfs.ext4 work on a regular file without asking; mount runs only if mkfs
        // succeeded.
        whyNot = Run("mkfs.ext4", {"-q", "-F", image});
        if (whyNot.empty())
            whyNot = Run("mount", {"-o", "loop", image, point});
        if (!whyNot.empty())
            whyNot = "no loop-mounted image here (" + whyNot + ")";
    }
    if (!whyNot.empty())
        return nullptr;
    // FMounted is set only after a successful mount. A failed Make thus destroys an object that
    // unmounts nothing.
    mount->FMounted = true;
    return mount;
}

ScratchMount::~ScratchMount()
{
    // Thaw does nothing unless a Freeze succeeded, and it runs before the unmount.
    Thaw();
    if (FMounted)
        Run("umount", {QString::fromStdString(FMountPoint)});
}

std::string ScratchMount::Path(const std::string& name) const
{
    return FMountPoint + "/" + name;
}

bool ScratchMount::Freeze()
{
    // FFrozen is true only when fsfreeze succeeded, so Thaw skips a filesystem that was never
    // frozen.
    FFrozen = Run("fsfreeze", {"--freeze", QString::fromStdString(FMountPoint)}).empty();
    return FFrozen;
}

bool ScratchMount::Thaw()
{
    if (!FFrozen)
        return true;
    // If unfreezing fails, FFrozen stays true, so a later Thaw, e.g. the destructor's, tries
    // again.
    FFrozen = !Run("fsfreeze", {"--unfreeze", QString::fromStdString(FMountPoint)}).empty();
    return !FFrozen;
}
