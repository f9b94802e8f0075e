// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/support/WestonSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>

namespace {

// kTimeout as the int milliseconds that Qt's wait calls take: 20 s gives 20000.
constexpr int kMs = static_cast<int>(std::chrono::milliseconds(WestonSession::kTimeout).count());

// Weston 10 takes --use-pixman; later ones --renderer=pixman. Its help says which.
QString PixmanOption(const QString& weston)
{
    QProcess help;
    help.start(weston, {"--help"});
    // The result is not checked: if weston --help does not start or finish in time, the text read
    // is whatever arrived, and without "--renderer" in it the choice falls to --use-pixman.
    help.waitForFinished(kMs);
    // Both channels are read, so the option is found whichever one the help goes to.
    const QString text = QString::fromLocal8Bit(help.readAllStandardOutput() + help.readAllStandardError());
    return text.contains("--renderer") ? QStringLiteral("--renderer=pixman") : QStringLiteral("--use-pixman");
}

}  // namespace

WestonSession::WestonSession()
{
    // Start records any failure in FProblem rather than throwing, so construction always succeeds
    // and callers check Running().
    Start();
}

WestonSession::~WestonSession()
{
    // FWeston stays null when Start gave up before creating the process, and then there is nothing
    // to stop.
    if (FWeston && FWeston->state() != QProcess::NotRunning) {
        FWeston->terminate();
        // SIGTERM first; a weston still running after kMs is killed, and the second wait reaps it.
        if (!FWeston->waitForFinished(kMs))
            FWeston->kill();
        FWeston->waitForFinished(kMs);
    }
}

void WestonSession::Start()
{
    // Searches PATH; an empty result means no executable was found.
    const QString weston = QStandardPaths::findExecutable("weston");
    if (weston.isEmpty()) {
        FProblem = "weston is not installed (scripts/setup installs it)";
        return;
    }
    // FDir is not valid when QTemporaryDir could not create its folder; every later path lives in
    // it.
    if (!FDir.isValid()) {
        FProblem = "no temporary folder for weston's runtime directory: " + FDir.errorString();
        return;
    }
    // Wayland wants the runtime directory private to its user.
    QFile::setPermissions(FDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // No animations: a window shown or hidden is in the next picture as it is.
    QFile config(FDir.filePath("weston.ini"));
    // write returns -1 on failure, hence the check for below zero.
    if (!config.open(QIODevice::WriteOnly) ||
        config.write("[shell]\nanimation=none\nclose-animation=none\nstartup-animation=none\nfocus-animation=none\n") < 0) {
        FProblem = "cannot write " + config.fileName();
        return;
    }
    // Closed, and so flushed, before weston is started and reads it.
    config.close();

    FWeston = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // weston's sockets go into the private folder, and the outer session's display variables are
    // removed so it is not pointed at them.
    env.insert("XDG_RUNTIME_DIR", FDir.path());
    env.remove("WAYLAND_DISPLAY");
    env.remove("DISPLAY");
    FWeston->setProcessEnvironment(env);
    FWeston->setWorkingDirectory(FDir.path());
    FWeston->setProcessChannelMode(QProcess::MergedChannels);
    // With the channels merged, all of weston's output goes into the log file that Log() reads
    // back for error messages.
    FWeston->setStandardOutputFile(FDir.filePath("weston.log"));
    FWeston->start(weston, {"--backend=headless-backend.so", PixmanOption(weston), QString("--width=%1").arg(kWidth),
                            QString("--height=%1").arg(kHeight), "--socket=" + SocketName(),
                            "--idle-time=0", "--config=" + config.fileName(), "--debug"});
    if (!FWeston->waitForStarted(kMs)) {
        FProblem = "weston did not start: " + FWeston->errorString();
        return;
    }
    // Ready once its socket exists; a weston that gives up ends instead.
    const QString socket = FDir.filePath(SocketName());
    // The deadline counts from here, after the process has started.
    const QDeadlineTimer deadline(kMs);
    while (!QFileInfo::exists(socket)) {
        // Each pass waits up to 50 ms for an exit, which also spaces out the socket checks; the
        // state test covers a weston that had already ended, for which waitForFinished returns
        // false at once.
        if (FWeston->waitForFinished(50) || FWeston->state() == QProcess::NotRunning) {
            FProblem = "weston ended at start-up:\n" + Log();
            return;
        }
        if (deadline.hasExpired()) {
            FProblem = "weston made no socket in time:\n" + Log();
            return;
        }
    }
}

QString WestonSession::Log() const
{
    QFile f(FDir.filePath("weston.log"));
    // Reads the log from its fixed place in FDir and gives "(no log)" when the file cannot be
    // opened.
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString("(no log)");
}

QProcessEnvironment WestonSession::ClientEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", RuntimeDir());
    env.insert("WAYLAND_DISPLAY", SocketName());
    env.insert("QT_QPA_PLATFORM", "wayland");
    env.remove("DISPLAY");
    return env;
}

void WestonSession::Screenshot(const QString& Path) const
{
    const QString shooter = QStandardPaths::findExecutable("weston-screenshooter");
    if (shooter.isEmpty())
        throw std::runtime_error("weston-screenshooter is not installed");
    // It writes wayland-screenshot-<time>.png into its working folder: one of its own.
    const QTemporaryDir out;
    QProcess p;
    p.setProcessEnvironment(ClientEnvironment());
    p.setWorkingDirectory(out.path());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(shooter, {});
    // Fails on a timeout, a crash or a non-zero exit code, and puts the tool's merged output in
    // the message.
    if (!p.waitForFinished(kMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("weston-screenshooter failed: " + p.readAll().toStdString());
    const QStringList shots = QDir(out.path()).entryList({"*.png"}, QDir::Files);
    // The fresh folder holds only this run's output, so anything but exactly one PNG means the
    // capture did not happen as expected.
    if (shots.size() != 1)
        throw std::runtime_error("weston-screenshooter wrote no picture: " + p.readAll().toStdString());
    QDir().mkpath(QFileInfo(Path).absolutePath());
    // QFile::copy does not overwrite an existing file, so an old picture at Path is removed first.
    QFile::remove(Path);
    // The temporary folder with the original picture is removed when out goes out of scope, after
    // the copy.
    if (!QFile::copy(QDir(out.path()).filePath(shots.front()), Path))
        throw std::runtime_error("cannot write " + Path.toStdString());
}
