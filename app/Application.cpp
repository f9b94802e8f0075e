// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Application.h"

#include <QApplication>

#include "app/AppInfo.h"

#include "app/InstrumentsFile.h"
#include "app/InstrumentsWindow.h"
#include "app/InstrumentsWriter.h"
#include "app/ProgramSettings.h"
#include "app/Unit1NC.h"
#include "app/Unit2.h"
#include "app/Unit4.h"
#include "app/Unit7.h"
#include "app/WindowKeys.h"
#include "charts/TrendWindow.h"
#include "widgets/AbAccessible.h"
#include "widgets/AbFlashT.h"

namespace {

std::unique_ptr<TForm1> MakeMainWindow()
{
    // Qt keeps the first interface it makes for a widget: the instruments' come first.
    InstallInstrumentAccessibility();
    return std::make_unique<TForm1>();
}

}  // namespace

TKorvantApplication::TKorvantApplication() : FForm1(MakeMainWindow())
{
    FConfigForm = new TConfigForm(*FForm1);     // the main window frees it
    FAboutForm = new TAboutForm(FForm1.get());  // likewise
    FComPortForm = new TComPortForm(*FForm1);   // likewise
    FTrendForm = new TTrendWindow(FForm1->History(), FForm1.get());  // likewise
    InstallWindowKeys(*FTrendForm, FTrendForm->PauseButton);
    FForm1->ConfigForm = FConfigForm;
    FForm1->AboutForm = FAboutForm;
    FForm1->ComPortForm = FComPortForm;
    FForm1->TrendForm = FTrendForm;
    FInstrumentsForm = new TInstrumentsWindow(FForm1.get());  // likewise
    InstallWindowKeys(*FInstrumentsForm, nullptr);
    FForm1->InstrumentsForm = FInstrumentsForm;
    LoadInstruments();
}

void TKorvantApplication::LoadInstruments()
{
    const QString path = ProgramSettingsPath();
    const TInstrumentsRead read = ReadInstruments(path);
    FForm1->SetInstruments(read.Settings);
    FInstrumentsForm->ShowSettings(read.Settings);
    // The user's changes apply at once and are kept for the next start.
    FInstrumentsWriter = std::make_unique<TInstrumentsWriter>(path);
    FInstrumentsWriter->OnFailure = [form = FForm1.get()](const std::string& message) { form->Errors().Show(message); };
    FInstrumentsForm->OnChange = [form = FForm1.get(), writer = FInstrumentsWriter.get()](
                                     const TInstrumentSettings& settings) {
        form->SetInstruments(settings);
        writer->Write(settings);
    };
    // All of them in one box, once the event loop runs.
    if (!read.Problems.empty())
        FForm1->Errors().Show(InstrumentProblemsMessage(path, read.Problems));
}

TKorvantApplication::~TKorvantApplication() = default;

void NameKorvantApplication()
{
    QApplication::setApplicationName("korvant");
    QApplication::setApplicationDisplayName(kProgramName);
    // The installed korvant.desktop: a Wayland compositor finds the icon through it.
    QGuiApplication::setDesktopFileName(kDesktopFileName);
}

int RunKorvant(int argc, char** argv, const std::function<void(TKorvantApplication&)>& Prepare)
{
    QApplication application(argc, argv);
    NameKorvantApplication();

    int result = 0;
    {
        TKorvantApplication windows;
        if (Prepare)
            Prepare(windows);
        windows.Form1().show();
        result = QApplication::exec();
    }
    ShutdownFlashTimer();
    return result;
}
