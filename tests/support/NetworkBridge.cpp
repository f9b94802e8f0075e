// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/NetworkBridge.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <stdexcept>

#include "platform/comm/DevicePath.h"

namespace {

// The bound on every wait in this file, 20 s each: starting or stopping a program, socat's exit
// and the link's appearance.
constexpr int kWaitMs = 20000;

// Looks in PATH first, then in the sbin directories. The result is empty when neither has the
// program, and Missing reports that.
QString Program(const QString& name)
{
    // ser2net lives in /usr/sbin, which a user's PATH may lack.
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/local/sbin"});
    return path;
}

// A TCP port of 127.0.0.1 that nothing listens on just now.
int FreeLoopbackPort()
{
    // Binding to port 0 lets the kernel pick a free port, which getsockname reads back. The socket
    // is closed before ser2net binds the same port.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    ::close(fd);
    if (!ok)
        throw std::runtime_error("no free port on 127.0.0.1");
    // sin_port is in network byte order, so ntohs converts it, e.g. to 40123.
    return ntohs(address.sin_port);
}

// SIGTERM first, so the program can end on its own. If it has not finished within kWaitMs, SIGKILL
// follows, with a second wait that reaps it.
void Stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(kWaitMs)) {
        process.kill();
        process.waitForFinished(kWaitMs);
    }
}

}  // namespace

// ser2net is checked before socat, so only the first missing program is named.
std::string NetworkBridge::Missing()
{
    for (const char* name : {"ser2net", "socat"}) {
        if (Program(name).isEmpty())
            return std::string(name) + " is not installed (scripts/setup installs it)";
    }
    return {};
}

// The members are initialised in their declaration order (FDir, FDevice, FLink, FPort), so FDir
// exists before the config is written into it. The free port is picked before the check for
// missing programs.
NetworkBridge::NetworkBridge(const std::string& device, int com)
    : FDevice(device), FLink(comm::PortDirectory() + "/COM" + std::to_string(com)), FPort(FreeLoopbackPort())
{
    if (const std::string missing = Missing(); !missing.empty())
        throw std::runtime_error(missing);
    // The config and pid file go into FDir, which is removed along with the object.
    QFile config(FDir.filePath("ser2net.yaml"));
    if (!config.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + config.fileName().toStdString());
    // Raw TCP; the line as the program sets it, without modem control ("local").
    config.write(QString("%YAML 1.1\n---\n"
                         "connection: &korvant\n"
                         "  accepter: tcp,127.0.0.1,%1\n"
                         "  connector: serialdev,%2,19200n81,local\n"
                         "  options:\n"
                         "    kickolduser: true\n")
                     .arg(FPort)
                     .arg(QString::fromStdString(FDevice))
                     .toUtf8());
    // The file is closed, and so flushed, before ser2net starts and reads it. arg replaces %1 with
    // the port and %2 with the device; "%YAML" is left alone, since arg replaces only % followed
    // by digits.
    config.close();
    // The server starts before the client. socat's forever option retries until ser2net accepts,
    // and WaitForLink then blocks until the link path exists.
    StartServer();
    StartClient();
    WaitForLink();
}

NetworkBridge::~NetworkBridge()
{
    // The client stops before the server. Stop returns at once for a process that has already
    // ended, as socat has after StopServer.
    if (FClient)
        Stop(*FClient);
    if (FServer)
        Stop(*FServer);
}

void NetworkBridge::StartServer()
{
    // A fresh QProcess replaces any earlier one, which is how StartAgain restarts the server.
    // ForwardedErrorChannel sends the program's stderr to the test's own stderr.
    FServer = std::make_unique<QProcess>();
    FServer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // -n: in the foreground, so it can be stopped; -u: no UUCP lock files.
    FServer->start(Program("ser2net"), {"-n", "-u", "-c", FDir.filePath("ser2net.yaml"), "-P",
                                        FDir.filePath("ser2net.pid")});
    // waitForStarted only confirms that the program was executed; ser2net may not be listening
    // yet.
    if (!FServer->waitForStarted(kWaitMs))
        throw std::runtime_error("ser2net did not start: " + FServer->errorString().toStdString());
}

void NetworkBridge::StartClient()
{
    FClient = std::make_unique<QProcess>();
    FClient->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // "forever": a server that is not listening yet is tried again until it is.
    FClient->start(Program("socat"), {QString("pty,link=%1,raw,echo=0").arg(QString::fromStdString(FLink)),
                                      QString("tcp:127.0.0.1:%1,forever,interval=0.1").arg(FPort)});
    // interval=0.1 makes socat retry the connection every 0.1 s.
    if (!FClient->waitForStarted(kWaitMs))
        throw std::runtime_error("socat did not start: " + FClient->errorString().toStdString());
}

void NetworkBridge::WaitForLink() const
{
    const QDeadlineTimer deadline(kWaitMs);
    // Checks every 10 ms until the link path exists or kWaitMs has passed.
    while (!QFileInfo::exists(QString::fromStdString(FLink))) {
        if (deadline.hasExpired())
            throw std::runtime_error("socat made no link " + FLink);
        QThread::msleep(10);  // a pause between looks
    }
}

void NetworkBridge::StopServer()
{
    Stop(*FServer);
    // socat is expected to exit once ser2net closes the connection. Both FServer and FClient must
    // exist, which the constructor ensures.
    if (!FClient->waitForFinished(kWaitMs))
        throw std::runtime_error("socat did not end with its connection");
}

void NetworkBridge::StartAgain()
{
    // The same FPort and the config already in FDir are reused, so the port and the link path stay
    // as before.
    StartServer();
    StartClient();
    WaitForLink();
}
