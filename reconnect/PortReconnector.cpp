// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reconnect/PortReconnector.h"

#include <QStringList>

#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/comm/DevicePath.h"
#include "reconnect/DeviceWatcher.h"
#include "serial/VaComm.h"

using namespace reconnect;

namespace {

// Never looks more often than this where the watcher cannot see.
constexpr int kLookMs = 1000;

}  // namespace

PortReconnector::PortReconnector(TVaCustomComm& comm, std::function<void()> open, QObject* parent)
    : QObject(parent), FComm(comm), FOpen(std::move(open))
{
    FWatcher = new DeviceWatcher([this] { Check(true); }, this);
    FLook.setInterval(kLookMs);
    connect(&FLook, &QTimer::timeout, this, [this] { Check(false); });
}

PortReconnector::~PortReconnector() = default;

void PortReconnector::SetEnabled(bool enabled)
{
    if (FEnabled == enabled)
        return;
    FEnabled = enabled;
    if (!enabled)
        Stop();
}

void PortReconnector::PortOpened()
{
    // Known while the device is there: a bridge may take its link away with it. A reopen
    // keeps what the user's open found.
    if (FReopening)
        return;
    const std::string portName = comm::FormatDeviceName(FComm.DeviceName(), FComm.PortNum());
    FAwaited = Await(portName, StableName(FComm.DevicePath(), FRoots.devRoot), FRoots);
}

bool PortReconnector::DeviceGone()
{
    if (!FEnabled || !FAwaited.waitable)
        return false;
    FLostAt = Now();
    FLost = Clock::now();
    FLastFailure.clear();
    FWaiting = true;
    QStringList folders;
    for (const std::string& folder : FAwaited.folders)
        folders.push_back(QString::fromStdString(folder));
    FWatcher->Watch(folders);
    FLook.start();
    Changed();
    return true;
}

void PortReconnector::Stop()
{
    if (!FWaiting)
        return;
    FWaiting = false;
    FWatcher->Stop();
    FLook.stop();
    Changed();
}

void PortReconnector::Check(bool byWatcher)
{
    // A port still open is one whose close waits for the delivery that found it gone.
    if (!FWaiting || FComm.Active() || !IsBack(FAwaited, FRoots))
        return;
    const Clock::time_point seen = Clock::now();
    try {
        FReopening = true;
        FComm.SetDevicePathOverride(OpenPath(FAwaited));
        FOpen();
        FReopening = false;
    } catch (const std::exception& e) {
        FReopening = false;
        FLastFailure = e.what();
        Changed();
        return;
    }
    if (!FComm.Active())
        return;
    FLastReturn = Return{FLostAt, Now(), FLost, seen, Clock::now(), byWatcher};
    ++FReturns;
    FLastFailure.clear();
    FWaiting = false;
    FWatcher->Stop();
    FLook.stop();
    Changed();
}

void PortReconnector::Changed()
{
    if (OnChange)
        OnChange();
}

std::string PortReconnector::GapText(const Return& r)
{
    const double gap = std::chrono::duration<double>(r.reopened - r.lost).count();
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s", gap);
    return seconds;
}

std::string PortReconnector::ReturnText(const Return& r)
{
    return "reconnected " + TimeToStr(r.reopenedAt) + " after " + GapText(r);
}
