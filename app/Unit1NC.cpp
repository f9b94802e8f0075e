// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Unit1NC.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

#include <utility>

#include "app/DesignSettings.h"
#include "app/InstrumentAids.h"
#include "app/InstrumentLabels.h"
#include "app/InstrumentsWindow.h"
#include "app/Logo.h"
#include "app/Unit2.h"
#include "app/Unit4.h"
#include "app/Unit7.h"
#include "app/WindowFonts.h"
#include "charts/TrendWindow.h"
#include "charts/UnitChooser.h"
#include "platform/framework/ApplicationErrors.h"
#include "platform/framework/Canvas.h"
#include "platform/framework/Exception.h"
#include "reconnect/PortReconnector.h"
#include "serial/VaComm.h"
#include "widgets/AbLED.h"
#include "widgets/AbRMeter.h"
#include "widgets/AbVInd.h"

namespace {

constexpr int kClientWidth = 894;
constexpr int kClientHeight = 529;
constexpr int kTimerInterval = 100;
// How long closing the program waits for log lines that wait for their medium.
constexpr std::chrono::seconds kCloseWait{3};

}  // namespace

TForm1::TForm1() : FVaComm1(std::make_unique<TVaComm>(nullptr)), FHistory(std::make_unique<TReadingRing>())
{
    setObjectName("Form1");
    setWindowTitle("KORVANT");

    auto* client = new QWidget(this);  // the window frees it
    client->setObjectName("ClientArea");
    client->setFixedSize(kClientWidth, kClientHeight);
    client->setFont(WindowFont("MS Sans Serif", 11, true));
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, ToQColor(clBtnFace));
    client->setPalette(palette);
    client->setAutoFillBackground(true);
    setCentralWidget(client);

    // Widgets are placed on the client area, which frees them.
    const struct {
        int left, top;
        const char* name;
        const char* format;
    } meters[] = {{17, 9, "LAMBDA CH1", "#0.000"}, {296, 8, "LAMBDA CH2", "#0.0"},
                  {16, 256, "LAMBDA CH3", "#0.0"}, {296, 256, "LAMBDA CH4", "#0.0"}};
    for (size_t i = 0; i < 4; ++i) {
        Meters[i] = new TAb270Meter(nullptr, client);
        Meters[i]->setObjectName(QString("Meter%1").arg(i + 1));
        SetUpLambdaMeter(*Meters[i], meters[i].left, meters[i].top, meters[i].name, meters[i].format);
    }
    const struct {
        int left, top;
        const char* name;
    } readouts[] = {{584, 8, "CH1 LAMBDA"}, {736, 8, "CH2 LAMBDA"}, {584, 96, "CH3 LAMBDA"}, {738, 96, "CH4 LAMBDA"}};
    for (size_t i = 0; i < 4; ++i) {
        ValueInds[i] = new TAbValueInd(nullptr, client);
        ValueInds[i]->setObjectName(QString("ValueInd%1").arg(i + 1));
        SetUpLambdaReadout(*ValueInds[i], readouts[i].left, readouts[i].top, readouts[i].name);
    }
    VoltsInd1 = new TAbValueInd(nullptr, client);
    VoltsInd1->setObjectName("VoltsInd1");
    SetUpVoltsReadout(*VoltsInd1, 621, 182);

    Bevel1 = new QFrame(client);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setGeometry(752, 174, 106, 102);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    DiskLED = new TAbLED(nullptr, client);
    DiskLED->setObjectName("DiskLED");
    SetUpLamp(*DiskLED, 761, 174, 97, "Log to Disk", 15, "MS Sans Serif", 11, true, clLime, clBtnFace);
    LogStartButton = new QPushButton("Log Start", client);
    LogStartButton->setObjectName("LogStartButton");
    LogStartButton->setGeometry(766, 210, 75, 25);
    LogStopButton = new QPushButton("Log Stop", client);
    LogStopButton->setObjectName("LogStopButton");
    LogStopButton->setGeometry(766, 241, 75, 25);
    LogStopButton->setEnabled(false);
    // Outside a dialog a focused button takes Return only when it asks to.
    LogStartButton->setAutoDefault(true);
    LogStopButton->setAutoDefault(true);

    Online_LED1 = new TAbLED(nullptr, client);
    Online_LED1->setObjectName("Online_LED1");
    SetUpLamp(*Online_LED1, 624, 304, 217, "LAMBDA DATA ONLINE", 18, "Arial", 16, true, clRed, clAppWorkSpace);
    LED2 = new TAbLED(nullptr, client);
    LED2->setObjectName("LED2");
    SetUpLamp(*LED2, 624, 330, 217, "SENSOR WARMUP", 18, "Arial", 16, true, clRed, clAppWorkSpace);

    Image2 = new LogoLabel(client);
    Image2->setObjectName("Image2");
    Image2->setGeometry(607, 383, 234, 114);
    StaticText2 = new QLabel(client);
    StaticText2->setObjectName("StaticText2");
    StaticText2->move(621, 503);
    LogWaitingText = new QLabel(client);
    LogWaitingText->setObjectName("LogWaitingText");
    LogWaitingText->setGeometry(600, 280, 290, 20);
    ConnectionText = new QLabel(client);
    ConnectionText->setObjectName("ConnectionText");
    ConnectionText->setGeometry(600, 356, 290, 20);

    // Alt and the underlined letter reach each item from the keyboard.
    ComPortMenu = menuBar()->addAction("&ComPort");
    Config1 = menuBar()->addAction("Con&fig");
    About1 = menuBar()->addAction("&About");
    Chart1 = menuBar()->addAction("C&hart");
    Instruments1 = menuBar()->addAction("&Instruments");

    Timer1 = new QTimer(this);
    Timer1->setInterval(kTimerInterval);
    Timer2 = new QTimer(this);
    Timer2->setInterval(kTimerInterval);

    TVaComm& comm = *FVaComm1;
    comm.SetName("VaComm1");
    comm.SetBaudrate(br19200);
    comm.SetPortNum(6);
    comm.SetDeviceName("COM%d");
    FLink = std::make_unique<TControllerLink>(comm, *this);
    TReadingOutlets& outlets = FLink->Outlets();
    outlets.Displays = [this](const LiveReading& reading) { ShowReading(reading); };
    outlets.History = [this](const LiveReading& reading) { FHistory->Add(SteadySeconds(), reading.Lambda); };
    outlets.Log = [this](const LiveReading& reading) { LogReading(reading); };
    comm.OnRxChar = [this](TObject* sender, std::int32_t count) { VaComm1RxChar(sender, count); };
    comm.OnOpen = [this](TObject*) {
        FLink->PortOpened();
        FReconnector->PortOpened();
        FLossTold = false;
        if (ConfigForm)
            ConfigForm->PortStateChanged();
    };
    comm.OnClose = [this](TObject* sender) { VaComm1Close(sender); };
    SetUpReconnector();

    // Every handler goes through the application's error handling: no exception crosses
    // the event loop.
    const auto guarded = [](auto handler) { return [handler] { GuardedCall(handler); }; };
    connect(Timer1, &QTimer::timeout, this, guarded([this] { Timer1Timer(); }));
    connect(Timer2, &QTimer::timeout, this, guarded([this] { Timer2Timer(); }));
    connect(LogStartButton, &QPushButton::clicked, this, guarded([this] { LogStartClick(); }));
    connect(LogStopButton, &QPushButton::clicked, this, guarded([this] { LogStopClick(); }));
    connect(ComPortMenu, &QAction::triggered, this, guarded([this] { ComPortMenuClick(); }));
    connect(Config1, &QAction::triggered, this, guarded([this] { Config1Click(); }));
    connect(About1, &QAction::triggered, this, guarded([this] { About1Click(); }));
    connect(Chart1, &QAction::triggered, this, guarded([this] { Chart1Click(); }));
    connect(Instruments1, &QAction::triggered, this, guarded([this] { Instruments1Click(); }));

    AskLogFileName = [this] { return SaveTextFileDialog1(); };
    FLog.SetOnChange([this] { GuardedCall([this] { LogChanged(); }); });
    SetApplicationErrorHandler(
        [this](const std::string& message, const std::exception_ptr& error) { ReportError(message, error); });
    SetUpAids();
    Timer2->start();
}

TForm1::~TForm1()
{
    SetApplicationExceptionHandler(nullptr);
    // The configuration window lets go of the link's read as it goes, so it goes while the
    // link is still here, not with the other child windows after this window's members.
    delete std::exchange(ConfigForm, nullptr);
    // Deliveries still queued run inside Close; they must find everything they touch.
    FVaComm1->OnClose = nullptr;
    FVaComm1->Close();
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (FPlaced)
        return;
    FPlaced = true;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect frame = frameGeometry();
        move(screen->availableGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2));
    }
}

void TForm1::SetTimer1Enabled(bool Value)
{
    if (Value)
        Timer1->start();
    else
        Timer1->stop();
}

void TForm1::Timer1Timer()
{
    if (ConfigForm)
        ConfigForm->Timer1Timer();
}

void TForm1::Timer2Timer()
{
    FLink->LiveTick();
}

void TForm1::VaComm1RxChar(TObject*, std::int32_t)
{
    FLink->BytesArrived();
}

// --- what the link reports

void TForm1::ShowReading(const LiveReading& reading)
{
    // The readouts show what the meters show: the value as stored in single precision, in
    // the unit chosen, averaged when asked to.
    const TShownReadings::TValues shown = FShown.Add(reading.Lambda, SteadySeconds());
    for (size_t i = 0; i < Meters.size(); ++i) {
        Meters[i]->SetValue(shown[i]);
        ValueInds[i]->SetValue(shown[i]);
    }
    VoltsInd1->SetValue(reading.Volts);
    LED2->SetChecked(false);
    FAids->Reading(reading);
}

void TForm1::SetInstruments(const TInstrumentSettings& settings)
{
    const TInstrumentSettings old = std::exchange(FInstruments, settings);
    if (settings.Unit != old.Unit || settings.Smoothing != old.Smoothing)
        ShowUnitAndSmoothing();
    // The aids after the unit: limits and extremes go on the scales in the unit shown.
    ApplyAids(settings);
}

void TForm1::SetUpAids()
{
    FAids = std::make_unique<TInstrumentAids>(Meters, ValueInds);
    ResetPeaks1 = menuBar()->addAction("&Reset Peaks");
    ResetPeaks1->setVisible(false);
    connect(ResetPeaks1, &QAction::triggered, this, [this] { GuardedCall([this] { FAids->ResetAllPeaks(); }); });
    // Escape acknowledges every alarm: the tone stops.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);  // the window frees it
    connect(escape, &QShortcut::activated, this, [this] { GuardedCall([this] { FAids->AcknowledgeAll(); }); });
}

void TForm1::ApplyAids(const TInstrumentSettings& settings)
{
    FAids->Apply(settings);
    ResetPeaks1->setVisible(settings.PeakHold);
    if (TrendForm) {
        std::array<TLimitLines, 4> lines;
        for (size_t i = 0; i < lines.size(); ++i)
            lines[i] = {settings.Channels[i].Rich, settings.Channels[i].Lean};
        TrendForm->SetLimitLines(lines);
    }
}

void TForm1::ShowUnitAndSmoothing()
{
    const TValueUnit& unit = FInstruments.Unit;
    const double smoothing = FInstruments.Smoothing;
    FShown.SetUnit(unit);
    FShown.SetSmoothing(smoothing);
    for (size_t i = 0; i < Meters.size(); ++i) {
        DressMeter(*Meters[i], i, unit, smoothing);
        DressReadout(*ValueInds[i], i, unit, smoothing);
    }
    if (const auto shown = FShown.Shown()) {
        for (size_t i = 0; i < Meters.size(); ++i) {
            Meters[i]->SetValue((*shown)[i]);
            ValueInds[i]->SetValue((*shown)[i]);
        }
    }
    if (TrendForm)
        TrendForm->Units->SetUnit(unit);
}

void TForm1::ShowWarmup(float volts)
{
    // Lambda 1 in the unit shown, which no average mixes with readings.
    const TShownReadings::TValues shown = FShown.Hold(1.0f);
    for (size_t i = 0; i < Meters.size(); ++i) {
        Meters[i]->SetValue(shown[i]);
        ValueInds[i]->SetValue(shown[i]);
    }
    VoltsInd1->SetValue(volts);
    LED2->SetChecked(true);
    FAids->NoReadings();
}

void TForm1::SetOnlineLed(bool checked)
{
    Online_LED1->SetChecked(checked);
    if (!checked)
        FAids->NoReadings();  // the poll has gone silent, or the port closed
}

void TForm1::LogReading(const LiveReading& reading)
{
    if (FLog.Logging())
        AppendLogLine(reading.Lambda, Now());  // the clock is read only for a line to write
}

void TForm1::AppendLogLine(const std::array<float, 4>& meters, TDateTime time)
{
    FLog.WriteReading(meters, time);
    if (FLog.Behind())
        UpdateLogControls();  // the count of lines waiting
}

// --- the log

QString TForm1::SaveTextFileDialog1()
{
    QFileDialog dialog(this, "Save log");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("csv");
    dialog.setNameFilter("csv (*.csv)");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

void TForm1::LogStartClick()
{
    const QString name = AskLogFileName ? AskLogFileName() : QString();
    if (name.isEmpty())
        return;
    // Created on the log's thread; a failure arrives through LogChanged.
    FLog.Start(name.toStdString());
    UpdateLogControls();
    StaticText2->setText(name);
    StaticText2->adjustSize();
}

void TForm1::LogStopClick()
{
    StopLog();
}

void TForm1::StopLog()
{
    // Returns at once: lines still waiting are written when the medium answers.
    FLog.Stop();
    UpdateLogControls();
}

void TForm1::UpdateLogControls()
{
    const bool logging = FLog.Logging();
    DiskLED->SetChecked(logging);
    LogStopButton->setEnabled(logging);
    LogStartButton->setEnabled(!logging);
    const QString waiting =
        FLog.Behind() ? QString("log waiting for its medium: %1 lines").arg(FLog.Lines().Waiting) : QString();
    if (LogWaitingText->text() != waiting)
        LogWaitingText->setText(waiting);
}

void TForm1::LogChanged()
{
    UpdateLogControls();
    // The log has stopped itself; the message is shown once.
    if (const auto failure = FLog.TakeFailure())
        FErrors.Show(failure->Message);
}

// --- menu, port and close

void TForm1::ComPortMenuClick()
{
    if (ComPortForm)
        ComPortForm->ShowWindow();
}

void TForm1::Config1Click()
{
    if (ConfigForm)
        ConfigForm->ShowWindow();
}

void TForm1::About1Click()
{
    if (AboutForm)
        AboutForm->ShowOver();
}

void TForm1::Chart1Click()
{
    if (TrendForm)
        TrendForm->ShowWindow();
}

void TForm1::Instruments1Click()
{
    if (InstrumentsForm)
        InstrumentsForm->ShowWindow();
}

void TForm1::VaComm1Close(TObject*)
{
    if (ComPortForm)
        ComPortForm->ComPortLED->SetChecked(false);
    FLink->PortClosed();
    ReconnectChanged();  // a return is no news once the port is closed
    if (ConfigForm)
        ConfigForm->PortStateChanged();
}

void TForm1::FormClose()
{
    FReconnector->Stop();
    FVaComm1->Close();
    if (FLog.Logging())
        StopLog();
    // A few seconds for lines that wait for their medium; then the program ends all the same.
    const bool written = FLog.WaitUntilWritten(kCloseWait);
    if (const auto failure = FLog.TakeFailure())
        FErrors.ShowNow(failure->Message);
    if (!written) {
        const long long lines = FLog.Lines().Waiting;
        FErrors.ShowNow(std::to_string(lines) + (lines == 1 ? " line" : " lines") + " could not be written to " +
                        FLog.LogFileName() + ": its medium did not answer.");
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    GuardedCall([this] { FormClose(); });
    event->accept();
    // Closing the main window ends the program, whatever other windows are open.
    for (QWidget* window : {static_cast<QWidget*>(ComPortForm), static_cast<QWidget*>(AboutForm),
                            static_cast<QWidget*>(ConfigForm), static_cast<QWidget*>(TrendForm),
                            static_cast<QWidget*>(InstrumentsForm)}) {
        if (window)
            window->close();
    }
}

// --- errors

void TForm1::ReportError(const std::string& Message, const std::exception_ptr& Error)
{
    const auto* gone = ErrorAs<EVaCommDeviceGone>(Error);
    // The port's threads may each find the device gone before the port has closed: the
    // loss is told once.
    if (gone && FLossTold)
        return;
    if (gone && FVaComm1->Active()) {
        FLossTold = true;
        // Inside one of the port's own deliveries, it closes once the delivery has returned.
        GuardedCall([this] { FVaComm1->Close(); });
        const bool waits = FReconnector->DeviceGone();
        FErrors.Show("The serial device " + gone->DevicePath() + " stopped working (" + Message + "). " +
                     (waits ? "korvant will reconnect when the device returns."
                            : "The port was closed; open it again once the device is back."));
        return;
    }
    FErrors.Show(Message);
}

// --- reconnecting

void TForm1::SetUpReconnector()
{
    FReconnector = std::make_unique<PortReconnector>(*FVaComm1, [this] { ReopenPort(); });
    FReconnector->OnChange = [this] { ReconnectChanged(); };
}

void TForm1::ReopenPort()
{
    FVaComm1->Open();
    if (ComPortForm)
        ComPortForm->ComPortLED->SetChecked(FVaComm1->Active());
}

void TForm1::ReconnectChanged()
{
    QString text;
    if (FReconnector->Waiting())
        text = QString("waiting for the device since %1").arg(QString::fromStdString(TimeToStr(FReconnector->LostAt())));
    else if (const auto& back = FReconnector->LastReturn(); back && FVaComm1->Active())
        text = QString::fromStdString(PortReconnector::ReturnText(*back));
    ConnectionText->setText(text);
    if (ComPortForm)
        ComPortForm->UpdateReconnectState();
}
