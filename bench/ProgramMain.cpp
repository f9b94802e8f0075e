// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

// korvant-bench-program [--trend] [--alarm]: the program as RunKorvant starts it, plus what
// a user does first: "ComPort", port 1, "Open Port", with --trend "Chart", and with --alarm
// a lean limit on channel 1 that every reading of the stand-in's default waveform crosses,
// so that channel stays in alarm, its pointer flashing. It prints
// "painted MS" once the main window has been painted, MS counted from KORVANT_BENCH_T0
// (the starter's steady clock in nanoseconds, taken just before it started this process),
// then "ratio R", the main window's device pixel ratio (the screen scale it is drawn at),
// then "polling" or "not polling".
#include <QAction>
#include <QPushButton>
#include <QSpinBox>

#include <cstdio>
#include <cstring>

#include "app/Application.h"
#include "app/InstrumentSettings.h"
#include "app/Unit1NC.h"
#include "app/Unit7.h"
#include "bench/FirstPaint.h"
#include "serial/VaComm.h"

namespace {

struct Choices {
    bool trend = false;
    bool alarm = false;
};

void StartPolling(TKorvantApplication& windows, Choices choices)
{
    std::printf("painted %.1f\n", MsSinceBenchStart());
    std::printf("ratio %g\n", windows.Form1().devicePixelRatioF());
    TComPortForm& comPort = windows.ComPortForm();
    comPort.ComPortEdit1->setValue(1);
    comPort.Button1->click();
    if (choices.trend)
        windows.Form1().Chart1->trigger();
    if (choices.alarm) {
        TInstrumentSettings settings;
        settings.AlarmDelay = 0;
        settings.Channels[0].Lean = 0.7;  // below the default sine of 0.8 to 1.2
        windows.Form1().SetInstruments(settings);
    }
    std::printf("%s\n", windows.Form1().VaComm().Active() ? "polling" : "not polling");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    Choices choices;
    for (int i = 1; i < argc; ++i) {
        choices.trend = choices.trend || std::strcmp(argv[i], "--trend") == 0;
        choices.alarm = choices.alarm || std::strcmp(argv[i], "--alarm") == 0;
    }
    // Owned by the main window, which outlives the event loop.
    return RunKorvant(argc, argv, [choices](TKorvantApplication& windows) {
        windows.Form1().centralWidget()->installEventFilter(
            new TFirstPaint([&windows, choices] { StartPolling(windows, choices); }, &windows.Form1()));
    });
}
