// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/framework/DateTime.h"
#include "reconnect/AwaitedDevice.h"

class DeviceWatcher;
class TVaCustomComm;

// Waits for the device of a port that has gone and opens the port again when the device is
// back. It learns of the return from the device watcher (inotify on the folders where the
// device's names appear) and, where a folder tells inotify nothing (/dev/pts), from a look
// once a second. An attempt that fails (a node whose permissions udev has not set yet, a
// device another program took) is tried again at the next change or look, without a
// message. Nothing is sent or invented while it waits.
//
// Everything runs on the user-interface thread: the owner calls it from the port's events
// and the user's actions; the watcher and the timer run on the same event loop.
class PortReconnector : public QObject {
public:
    using Clock = std::chrono::steady_clock;

    // open: opens the port as the user's own open does; throws when it cannot.
    PortReconnector(TVaCustomComm& comm, std::function<void()> open, QObject* parent = nullptr);
    ~PortReconnector() override;

    // Where devices appear; tests point it at a fixture.
    void SetRoots(reconnect::DeviceRoots roots) { FRoots = std::move(roots); }
    // How often it looks where the watcher may be blind (once a second); a test that must
    // see the watcher at work makes it rare.
    void SetLookInterval(std::chrono::milliseconds interval) { FLook.setInterval(static_cast<int>(interval.count())); }

    bool Enabled() const { return FEnabled; }
    // Turning it off ends a wait.
    void SetEnabled(bool enabled);

    // The port has opened: learns how the device will be known again, while it is there.
    void PortOpened();
    // The port's device has gone; the port is closed, or closes once the delivery that
    // found it gone has returned. Starts waiting when enabled; whether it waits.
    bool DeviceGone();
    // Ends a wait (the user closed or opened the port, the program ends).
    void Stop();
    bool Waiting() const { return FWaiting; }
    // What it waits for, e.g. "COM1" or "/dev/serial/by-id/usb-…".
    const std::string& AwaitedName() const { return FAwaited.name; }

    // One reconnection, as the program records it.
    struct Return {
        TDateTime lostAt = 0;      // wall-clock time of the loss
        TDateTime reopenedAt = 0;  // and of the reopen
        Clock::time_point lost;
        Clock::time_point seen;      // the watcher's report (or the look) that found it back
        Clock::time_point reopened;  // the port open again
        bool byWatcher = false;      // found by the device watcher, not by the look
    };
    const std::optional<Return>& LastReturn() const { return FLastReturn; }
    // How often the port has been opened again.
    long long Returns() const { return FReturns; }
    // When the wait began.
    TDateTime LostAt() const { return FLostAt; }
    // Why the last attempt to open the returned device failed; "" when none failed.
    const std::string& LastFailure() const { return FLastFailure; }

    // Waiting started or ended, or the port was opened again.
    std::function<void()> OnChange;

    // "reconnected 14:03:27 after 2.4 s", the time as the locale writes it.
    static std::string ReturnText(const Return& r);
    // "2.4 s": from the loss to the reopen.
    static std::string GapText(const Return& r);

private:
    void Check(bool byWatcher);
    void Changed();

    TVaCustomComm& FComm;
    std::function<void()> FOpen;
    reconnect::DeviceRoots FRoots;
    DeviceWatcher* FWatcher = nullptr;  // a child
    QTimer FLook;
    bool FEnabled = true;
    bool FWaiting = false;
    bool FReopening = false;
    reconnect::AwaitedDevice FAwaited;
    TDateTime FLostAt = 0;
    Clock::time_point FLost;
    std::string FLastFailure;
    std::optional<Return> FLastReturn;
    long long FReturns = 0;
};
