// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <memory>

class TAboutForm;
class TComPortForm;
class TConfigForm;
class TForm1;
class TInstrumentsWindow;
class TInstrumentsWriter;
class TTrendWindow;

// The program's windows, created in start-up order: the main window first, then the
// configuration, About and COM port windows, which stay hidden until the menu shows them,
// the trend window of "Chart" and the Instruments window, whose settings the program's
// settings file gives at start-up. The main window frees the others.
class TKorvantApplication {
public:
    TKorvantApplication();
    ~TKorvantApplication();

    TForm1& Form1() { return *FForm1; }
    TConfigForm& ConfigForm() { return *FConfigForm; }
    TAboutForm& AboutForm() { return *FAboutForm; }
    TComPortForm& ComPortForm() { return *FComPortForm; }
    TTrendWindow& TrendForm() { return *FTrendForm; }
    TInstrumentsWindow& InstrumentsForm() { return *FInstrumentsForm; }

private:
    void LoadInstruments();

    std::unique_ptr<TForm1> FForm1;
    TConfigForm* FConfigForm = nullptr;
    TAboutForm* FAboutForm = nullptr;
    TComPortForm* FComPortForm = nullptr;
    TTrendWindow* FTrendForm = nullptr;
    TInstrumentsWindow* FInstrumentsForm = nullptr;
    // After the main window, so that it goes first: it reports to the main window.
    std::unique_ptr<TInstrumentsWriter> FInstrumentsWriter;
};

// The program's names for Qt: its application name, the name its windows show, and the
// desktop file (korvant.desktop) through which a desktop finds its icon.
void NameKorvantApplication();

// The program's run: Qt's application object and names, the windows, the main window shown
// and the event loop until it ends. Prepare runs on the windows just before the main window
// is shown. Returns the event loop's exit code.
int RunKorvant(int argc, char** argv, const std::function<void(TKorvantApplication&)>& Prepare = {});
