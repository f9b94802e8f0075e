// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <string>

// The controller reached over the network as a user sets it up with the programs Debian
// ships: ser2net serves the device on a free TCP port of 127.0.0.1 (raw TCP, line settings
// fixed by its configuration), and socat on the other side makes a pseudo-terminal linked
// as <port directory>/COM<n>. Both are real processes, stopped (and reaped) by the
// destructor even when a test fails.
//
// socat ends when its connection does, as it does for a user; Restart* stands in for the
// loop or the service manager that starts it again.
class NetworkBridge {
public:
    // What is missing to build one ("ser2net is not installed"), or "" when both are there.
    static std::string Missing();

    // Starts ser2net on device and socat linked as COM<com> in the port directory of the
    // environment's XDG_CONFIG_HOME; waits for the link. Throws std::runtime_error.
    NetworkBridge(const std::string& device, int com);
    ~NetworkBridge();
    NetworkBridge(const NetworkBridge&) = delete;
    NetworkBridge& operator=(const NetworkBridge&) = delete;

    const std::string& LinkPath() const { return FLink; }
    int Port() const { return FPort; }

    // Stops ser2net (SIGTERM) and waits for socat to end with the connection.
    void StopServer();
    // Starts ser2net again on the same port, then socat, and waits for the link.
    void StartAgain();

private:
    void StartServer();
    void StartClient();
    void WaitForLink() const;

    QTemporaryDir FDir;
    std::string FDevice;
    std::string FLink;
    int FPort = 0;
    std::unique_ptr<QProcess> FServer;
    std::unique_ptr<QProcess> FClient;
};
