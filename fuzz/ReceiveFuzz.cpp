// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The receive path under arbitrary input: byte chunks as the serial component delivers
// them, live ticks, the configuration read's steps, the window closing and the mode switch,
// in any order, through the real serial component on a pseudo-terminal. Besides what the
// sanitizers catch, a shown or logged reading must come from a whole live reply.
//
// Input: a sequence of operations, one byte each, chunks followed by a length byte and the
// bytes themselves.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QCoreApplication>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "link/ControllerLink.h"
#include "serial/VaComm.h"

namespace {

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "receive fuzz: %s\n", what);
        std::abort();
    }
}

// The controller's end of a pseudo-terminal and the program's serial component on the
// other, open for the whole run. The component's threads deliver nothing themselves: the
// fuzzer calls the handlers, so every run sees its chunks exactly as given.
struct Line {
    int master = -1;
    TVaComm comm{nullptr};

    Line()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        Require(master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0, "no pseudo-terminal");
        comm.SetDeviceName(ptsname(master));
        comm.SetBaudrate(br19200);
        comm.SetMonitorEvents({});
        comm.SetSyncThreads(false);
        comm.Open();
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    }

    // Closed before it goes: its threads call into it on their own.
    ~Line() { comm.Close(); }

    // What the program sent; the controller side just drops it.
    void Drain()
    {
        std::uint8_t sink[512];
        while (::read(master, sink, sizeof sink) > 0) {
        }
    }

    // Sends bytes as the controller and waits until the component can read all of them.
    void Send(const std::uint8_t* data, size_t size)
    {
        for (size_t done = 0; done < size;) {
            const ssize_t n = ::write(master, data + done, size - done);
            if (n > 0)
                done += static_cast<size_t>(n);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (comm.ReadBufUsed() < static_cast<std::int32_t>(size))
            Require(std::chrono::steady_clock::now() < deadline, "sent bytes never arrived");
    }
};

// What the link reports, checked: the window's displays, the configuration window's
// fields and the reading outlets.
struct Program : ILinkView, IConfigFields {
    const TReceiveBuffers* buffers = nullptr;
    bool timer1 = false;
    std::array<float, 4> meters{};

    void SetOnlineLed(bool) override {}
    void ShowWarmup(float volts) override { Require(volts >= 0 && volts < 16.1f, "supply voltage out of range"); }
    void SetTimer1Enabled(bool enabled) override { timer1 = enabled; }

    void ShowReading(const LiveReading& reading)
    {
        for (const float value : reading.Lambda)
            Require(std::isfinite(value) && value >= 0 && value <= 65.535f, "meter value out of range");
        Require(reading.Volts >= 0 && reading.Volts < 16.1f, "supply voltage out of range");
        meters = reading.Lambda;
    }
    void LogReading(const LiveReading& reading)
    {
        Require(reading.Lambda == meters, "logged values differ from the meters");
        const auto& live = buffers->LiveArray;
        Require(live[0] == 0xC0 && live[1] == 17 && live[2] == 0x26,
                "logged a reading that is not a live reply");
    }

    void SetCalibration(int channel, double value) override
    {
        Require(channel >= 1 && channel <= 4 && value >= 0 && value <= 65535, "calibration out of range");
    }
    void SetSerialNumber(int channel, const QString& text) override
    {
        Require(channel >= 1 && channel <= 4 && text.size() <= 5, "serial number too long");
    }
    void SetCanAddress(double) override {}
    void SetSlaveCanAddress(double) override {}
    void SetVersionCaption(const QString& text) override { Require(text.startsWith('V'), "version caption"); }
    void ShowWriteCheck(const TWriteCheck& check) override
    {
        Require(check.Outcome != TWriteCheck::wcConfirmed || check.Held == check.Written,
                "confirmed a value the controller does not hold");
        Require(check.Outcome != TWriteCheck::wcNotConfirmed || (check.Repeated && check.Held != check.Written),
                "not confirmed before a second write, or with the written value");
    }
};

Line* line = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    static Line theLine;
    line = &theLine;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    Program program;
    TControllerLink link(line->comm, program);
    program.buffers = &link.Buffers();
    link.SetConfigFields(&program);
    link.Outlets().Displays = [&](const LiveReading& reading) { program.ShowReading(reading); };
    link.Outlets().Log = [&](const LiveReading& reading) { program.LogReading(reading); };
    TConfigSequence& sequence = link.ConfigRead();
    const TReceiveBuffers& buffers = link.Buffers();

    for (size_t i = 0; i < size;) {
        const std::uint8_t op = data[i++];
        switch (op & 7) {
        case 0:
        case 1:
            link.LiveTick();
            break;
        case 2:
        case 3: {
            size_t length = 0;
            if (i < size) {
                length = data[i++];
                length = std::min(length, size - i);
            }
            line->Send(data + i, length);
            i += length;
            link.BytesArrived();
            break;
        }
        case 4:
            if (!sequence.Running())
                sequence.Start();
            break;
        case 5:
            if (program.timer1)
                sequence.Timer1Timer();
            break;
        case 6:
            sequence.WindowClosed();
            break;
        case 7:
            if (op & 8) {
                // A setting written: a calibration value, or a serial number (read back later).
                const std::uint8_t bytes[] = {op, static_cast<std::uint8_t>(i), 0x41, 0x42, 0x43};
                const bool serial = op & 16;
                if (!sequence.LoadingConfig())
                    link.ReadBack(serial ? 0x18 : 0x10, std::span(bytes).first(serial ? 5 : 2), serial ? 5 : 2);
            } else {
                link.SetLive(!link.Live());
            }
            break;
        }
        Require(buffers.RxIndex >= 0 && buffers.RxIndex <= TReceiveBuffers::kSensorSize + 1, "receive index escaped");
        line->Drain();
    }
    return 0;
}
