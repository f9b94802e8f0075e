// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

// A headless Wayland compositor of its own for a test process: weston on its headless back
// end with the CPU renderer (so that it has pixels to capture) and its screenshot protocol
// open to clients, in a runtime directory and on a socket of its own in a temporary folder.
// Stopped, and the folder removed, on destruction.
//
// Where weston is missing or does not start, Running() is false and Problem() says why.
class WestonSession {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 1024;
    static constexpr std::chrono::seconds kTimeout{20};

    WestonSession();
    ~WestonSession();
    WestonSession(const WestonSession&) = delete;
    WestonSession& operator=(const WestonSession&) = delete;

    bool Running() const { return FProblem.isEmpty(); }
    const QString& Problem() const { return FProblem; }

    // XDG_RUNTIME_DIR and WAYLAND_DISPLAY for a client of this compositor.
    QString RuntimeDir() const { return FDir.path(); }
    QString SocketName() const { return QStringLiteral("korvant-test"); }
    // The environment of this process with the two above set and QT_QPA_PLATFORM=wayland.
    QProcessEnvironment ClientEnvironment() const;

    // Captures the compositor's whole output into the PNG file Path (weston-screenshooter);
    // throws std::runtime_error with what went wrong.
    void Screenshot(const QString& Path) const;

private:
    void Start();
    QString Log() const;

    QTemporaryDir FDir;
    std::unique_ptr<QProcess> FWeston;
    QString FProblem;
};
