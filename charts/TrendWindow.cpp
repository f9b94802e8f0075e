// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "charts/TrendWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <limits>

#include "charts/ChartText.h"
#include "charts/FileDialogs.h"
#include "charts/LambdaChart.h"
#include "charts/LogWindow.h"
#include "charts/UnitChooser.h"
#include "history/Decimation.h"
#include "platform/framework/ApplicationErrors.h"
#include "platform/framework/FormatFloat.h"

namespace {

// One entry of the span menu, whose index is the combo box's index.
struct TSpanChoice {
    const char* Text;
    double Seconds;
    double Tick;       // seconds between the time axis's ticks
    int RefreshMs;     // how often the picture moves on
};

// Each step of the picture costs Qt Charts about as much as drawing its points, some 3 ms
// for the minute's 2400. Short spans move on by about 20 pixels a step; the long ones,
// whose steps cost most, by a few pixels every two or four seconds.
constexpr TSpanChoice kSpans[] = {
    {"10 s", 10, 1, 250},
    {"30 s", 30, 5, 750},
    {"1 min", 60, 10, 1500},
    {"5 min", 300, 30, 2000},
    {"10 min", 600, 60, 4000},
};
// Index 2 is the "1 min" entry.
constexpr int kDefaultSpan = 2;

const TSpanChoice& SpanChoice(const QComboBox* box)
{
    // currentIndex() is -1 when nothing is selected; the clamp turns that and any other index out
    // of range into a valid entry.
    return kSpans[std::clamp(box->currentIndex(), 0, static_cast<int>(std::size(kSpans)) - 1)];
}

}  // namespace

// Only a reference to the live history is kept, so the ring must outlive the window; FFrozen is a
// separate ring that Pause copies into.
TTrendWindow::TTrendWindow(const TReadingRing& history, QWidget* parent)
    : QWidget(parent, Qt::Window), FHistory(history), FFrozen(std::make_unique<TReadingRing>())
{
    setObjectName("TrendWindow");
    setWindowTitle("Chart");
    resize(900, 560);

    // Every widget belongs to this window through its layouts.
    SpanBox = new QComboBox;
    SpanBox->setObjectName("SpanBox");
    for (const TSpanChoice& span : kSpans)
        SpanBox->addItem(span.Text);
    // Chosen before the signal is connected, so no Refresh runs during construction.
    SpanBox->setCurrentIndex(kDefaultSpan);
    Units = new TUnitChooser;
    AutoRangeBox = new QCheckBox("Automatic range");
    AutoRangeBox->setObjectName("AutoRangeBox");
    RangeFrom = new QDoubleSpinBox;
    RangeFrom->setObjectName("RangeFrom");
    RangeTo = new QDoubleSpinBox;
    RangeTo->setObjectName("RangeTo");
    for (QDoubleSpinBox* box : {RangeFrom, RangeTo}) {
        box->setLocale(FormatSettings().Locale);
        // The fixed range is entered in the unit shown, both lambda and AFR values lying within
        // 0..1000.
        box->setRange(0, 1000);
    }
    PauseButton = new QPushButton("Pause");
    PauseButton->setObjectName("PauseButton");
    PauseButton->setCheckable(true);
    SaveButton = new QPushButton("Save as PNG...");
    SaveButton->setObjectName("SaveButton");
    OpenLogButton = new QPushButton("Open Log...");
    OpenLogButton->setObjectName("OpenLogButton");

    auto* timeAxis = new QValueAxis;  // the chart owns it
    timeAxis->setTitleText("seconds before now");
    timeAxis->setLabelFormat("%.0f");  // seconds
    // Dynamic ticks anchored at 0 put a tick on "now" and every Tick seconds before it.
    timeAxis->setTickType(QValueAxis::TicksDynamic);
    timeAxis->setTickAnchor(0);
    Chart = new TLambdaChart(timeAxis);
    Chart->setObjectName("TrendChart");
    Readout = new QLabel;
    Readout->setObjectName("Readout");
    Readout->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel("Show"));
    controls->addWidget(SpanBox);
    controls->addSpacing(12);
    controls->addWidget(Units);
    controls->addSpacing(12);
    controls->addWidget(AutoRangeBox);
    controls->addWidget(RangeFrom);
    controls->addWidget(new QLabel("to"));
    controls->addWidget(RangeTo);
    controls->addStretch();
    controls->addWidget(PauseButton);
    controls->addWidget(SaveButton);
    controls->addWidget(OpenLogButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(Chart, 1);
    layout->addWidget(Readout);

    // Its interval comes from UpdateRefreshRate; it runs only while the window is shown and not
    // paused.
    RefreshTimer = new QTimer(this);
    AskPngFileName = [this] { return ::AskPngFileName(this); };
    AskLogFileName = [this] { return ::AskLogFileName(this); };

    const auto guarded = [](auto handler) { return [handler] { GuardedCall(handler); }; };
    connect(RefreshTimer, &QTimer::timeout, this, guarded([this] { Refresh(); }));
    // A new span changes both how often the picture moves on and what it shows.
    connect(SpanBox, &QComboBox::currentIndexChanged, this, guarded([this] {
                UpdateRefreshRate();
                Refresh();
            }));
    Units->OnChange = [this] { GuardedCall([this] { UnitChanged(); }); };
    connect(AutoRangeBox, &QCheckBox::toggled, this, guarded([this] { RangeChanged(); }));
    for (QDoubleSpinBox* box : {RangeFrom, RangeTo})
        connect(box, &QDoubleSpinBox::valueChanged, this, guarded([this] { RangeChanged(); }));
    connect(PauseButton, &QPushButton::toggled, this, guarded([this] { PauseClick(); }));
    connect(SaveButton, &QPushButton::clicked, this, guarded([this] { SavePngClick(); }));
    connect(OpenLogButton, &QPushButton::clicked, this, guarded([this] { OpenLogClick(); }));
    Chart->OnHover = [this](std::optional<double> time) {
        FHover = time;
        UpdateReadout();
    };

    // Sets up the spin boxes for the starting unit and draws; the timer is not started until the
    // window is shown.
    UnitChanged();
    UpdateRefreshRate();
}

TTrendWindow::~TTrendWindow() = default;

void TTrendWindow::ShowWindow()
{
    show();
    raise();
    activateWindow();
}

double TTrendWindow::Span() const
{
    return SpanChoice(SpanBox).Seconds;
}

bool TTrendWindow::Paused() const
{
    return PauseButton->isChecked();
}

TReadingView TTrendWindow::Readings() const
{
    // While paused, everything reads the frozen copy, so readings arriving meanwhile do not change
    // the picture.
    return Paused() ? FFrozen->View() : FHistory.View();
}

double TTrendWindow::Now() const
{
    // The pause's moment stays fixed, so the time axis stops moving too.
    return Paused() ? FFrozenAt : SteadySeconds();
}

void TTrendWindow::Refresh()
{
    const TValueUnit unit = Units->Unit();
    const double now = Now();
    // Kept so that UpdateReadout can turn the hovered "seconds before now" back into a reading's
    // time.
    FShownAt = now;
    const TSpanChoice& span = SpanChoice(SpanBox);
    // The interval first: Qt Charts lays the ticks out again when the range changes.
    Chart->TimeAxis()->setTickInterval(span.Tick);

    // XOffset -now turns times into seconds before now: a reading 12 s old lands at x = -12 on the
    // -span..0 axis.
    const TDecimated decimated = Decimate(Readings(), {.From = now - span.Seconds, .To = now, .Columns = Chart->Columns(),
                                                       .MaxGap = kMaxGap, .XOffset = -now, .XScale = 1,
                                                       .YScale = unit.Factor()});
    // The fixed range is stored in lambda and scaled to the unit shown, e.g. 0.65 and 1.35 become
    // 9.555 and 19.845 at a ratio of 14.7.
    std::pair<double, double> values{FFixedLow * unit.Factor(), FFixedHigh * unit.Factor()};
    if (AutoRangeBox->isChecked()) {
        double low = std::numeric_limits<double>::infinity();
        double high = -low;
        // Overall minimum and maximum across all four channels.
        for (const TChannelStats& stats : decimated.Stats) {
            low = std::min(low, stats.Min);
            high = std::max(high, stats.Max);
        }
        // Without readings the range stays as it is.
        values = low <= high ? AutomaticRange(low, high, unit) : Chart->ValueRange();
    }
    Chart->Show(decimated, {-span.Seconds, 0}, values);
    // Limit lines are held in lambda and scaled the same way as the readings.
    Chart->ShowLimits(FLimits, unit.Factor());
    UpdateReadout();
}

void TTrendWindow::SetLimitLines(const std::array<TLimitLines, 4>& limits)
{
    // An unchanged set of limits costs no redraw.
    if (limits == FLimits)
        return;
    FLimits = limits;
    Refresh();
}

void TTrendWindow::UpdateReadout()
{
    const TReadingView readings = Readings();
    if (readings.empty()) {
        Readout->setText("No readings yet");
        return;
    }
    if (!FHover) {
        // With the mouse off the chart the newest reading is shown instead.
        Readout->setText("newest   " + ValuesText(readings.back().Lambda, Units->Unit()));
        return;
    }
    const QString at = QString::fromStdString(FormatFloat("0.0", *FHover)) + " s";
    // Half a tick either side, or the width of a pixel column when that is wider.
    const double tolerance = std::max(0.05, Span() / Chart->Columns());
    // FShownAt plus the negative hover offset gives the reading's time: hover -5 at 1000 means
    // 995.
    const TReading* reading = readings.Nearest(FShownAt + *FHover, tolerance);
    Readout->setText(at + "   " + (reading ? ValuesText(reading->Lambda, Units->Unit()) : QString("no reading")));
}

void TTrendWindow::UpdateRefreshRate()
{
    RefreshTimer->setInterval(SpanChoice(SpanBox).RefreshMs);
}

void TTrendWindow::PauseClick()
{
    if (Paused()) {
        *FFrozen = FHistory;
        FFrozenAt = SteadySeconds();
        RefreshTimer->stop();
    } else if (isVisible()) {
        RefreshTimer->start();
    }
    Refresh();
}

void TTrendWindow::UnitChanged()
{
    const TValueUnit unit = Units->Unit();
    Chart->SetUnit(unit);
    // Blocked so that setting the boxes below does not call RangeChanged, which would recompute
    // FFixedLow and FFixedHigh from the rounded displayed values.
    const QSignalBlocker blockFrom(RangeFrom);
    const QSignalBlocker blockTo(RangeTo);
    for (QDoubleSpinBox* box : {RangeFrom, RangeTo}) {
        // AFR numbers are about 14.7 times larger than lambda ones, so they get fewer decimals and
        // coarser steps.
        box->setDecimals(unit.IsAfr() ? 2 : 3);
        box->setSingleStep(unit.IsAfr() ? 0.5 : 0.05);
    }
    RangeFrom->setValue(FFixedLow * unit.Factor());
    RangeTo->setValue(FFixedHigh * unit.Factor());
    Refresh();
}

void TTrendWindow::RangeChanged()
{
    const bool fixed = !AutoRangeBox->isChecked();
    RangeFrom->setEnabled(fixed);
    RangeTo->setEnabled(fixed);
    // A range that runs backwards is taken the right way round.
    const double factor = Units->Unit().Factor();
    // Back to lambda: with a ratio of 14.7, "16" to "12" gives 1.088..0.816, stored as low 0.816
    // and high 1.088.
    const double a = RangeFrom->value() / factor;
    const double b = RangeTo->value() / factor;
    // Equal ends would make an empty range, so the previous range is kept.
    if (a != b) {
        FFixedLow = std::min(a, b);
        FFixedHigh = std::max(a, b);
    }
    Refresh();
}

void TTrendWindow::SavePngClick()
{
    const QString path = AskPngFileName ? AskPngFileName() : QString();
    if (!path.isEmpty())
        Chart->SavePng(path);
}

void TTrendWindow::OpenLogClick()
{
    const QString path = AskLogFileName ? AskLogFileName() : QString();
    if (path.isEmpty())
        return;
    // Opening a log reuses the one viewer; a read already running in it is replaced.
    LogWindow().Open(path);
    LogWindow().ShowWindow();
}

TLogWindow& TTrendWindow::LogWindow()
{
    if (!FLogWindow)
        FLogWindow = new TLogWindow(this);  // this window frees it
    return *FLogWindow;
}

void TTrendWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A paused window stays still; either way it is drawn at once so it never shows a stale
    // picture.
    if (!Paused())
        RefreshTimer->start();
    Refresh();
}

void TTrendWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // No redraws while hidden; showEvent restarts the timer.
    RefreshTimer->stop();
}
