// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The round trip of one live poll: the request written, the whole 17-byte reply read, on
// the stand-in's own pseudo-terminal (path:0) and through ser2net and socat on loopback
// (path:1), as korvant reaches a controller in another room.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "tests/support/NetworkBridge.h"
#include "tests/support/ScopedConfigHome.h"
#include "tests/support/SimProcess.h"

namespace {

constexpr std::array<std::uint8_t, 4> kLiveRequest{0xC0, 0x04, 0x26, 0x15};
constexpr size_t kReplySize = 17;

// One request and its whole reply; false when the reply does not come within a second.
bool Poll(int fd)
{
    if (::write(fd, kLiveRequest.data(), kLiveRequest.size()) != static_cast<ssize_t>(kLiveRequest.size()))
        return false;
    std::array<std::uint8_t, 64> reply{};
    size_t got = 0;
    while (got < kReplySize) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0)
            return false;
        const ssize_t n = ::read(fd, reply.data() + got, reply.size() - got);
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

void PollRoundTrip(benchmark::State& state)
{
    const bool bridged = state.range(0) != 0;
    if (bridged && !NetworkBridge::Missing().empty()) {
        state.SkipWithError(NetworkBridge::Missing().c_str());
        return;
    }
    ScopedConfigHome home;
    SimProcess sim({"--lambda", "all=1.000"});
    std::unique_ptr<NetworkBridge> bridge;
    if (bridged)
        bridge = std::make_unique<NetworkBridge>(sim.DevicePath(), 20);
    const std::string path = bridged ? bridge->LinkPath() : sim.DevicePath();
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        state.SkipWithError(("cannot open " + path).c_str());
        return;
    }
    termios raw{};
    ::tcgetattr(fd, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(fd, TCSANOW, &raw);
    if (!Poll(fd))  // the first one connects ser2net to the device
        state.SkipWithError("no reply");
    for (auto _ : state) {
        if (!Poll(fd)) {
            state.SkipWithError("no reply");
            break;
        }
    }
    ::close(fd);
}

}  // namespace

BENCHMARK(PollRoundTrip)->ArgName("bridge")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
