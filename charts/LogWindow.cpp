// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "charts/LogWindow.h"

#include <QCategoryAxis>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "charts/AxisTicks.h"
#include "charts/ChartText.h"
#include "charts/FileDialogs.h"
#include "charts/LambdaChart.h"
#include "charts/LogLoader.h"
#include "charts/UnitChooser.h"
#include "history/Decimation.h"
#include "platform/framework/ApplicationErrors.h"
#include "platform/framework/DateTime.h"
#include "platform/framework/FormatFloat.h"

namespace {

// A second without a line is a gap: the log tells the time to the second.
constexpr double kMaxGap = 1.0;
// Zoom factor for one wheel step: ZoomAt gets pow(0.8, steps), so one step in leaves 80% of the
// span shown and one step out (steps = -1) gives 1.25 times it; the "+" and "-" keys reuse the
// same factor.
constexpr double kWheelZoom = 0.8;  // per wheel step
// Arrow keys move the view by a tenth of the span shown, e.g. 10 s when 100 s are shown.
constexpr double kKeyPan = 0.1;
// A column of the decimation per two pixels: a long log's dense band of minima and maxima
// looks the same, and Qt Charts lays it out in half the time.
constexpr int kPixelsPerColumn = 2;
constexpr int kSecondsPerDay = 24 * 60 * 60;
// Passed to NiceTimeStep together with the span shown when the time axis's labelled ticks are
// chosen.
constexpr int kTimeSteps = 6;

// A log's time (seconds from the midnight before its first reading) as the locale writes
// times; after the first day with the day's number.
QString TimeText(double seconds)
{
    // Whole days since the log's first midnight, counted from 0, so the label adds one: 90000 s
    // gives day 1 and the text "(day 2)", while anything under 86400 s gets no day at all.
    const int day = static_cast<int>(std::floor(seconds / kSecondsPerDay));
    QString text = QString::fromStdString(TimeToStr(ToDateTime(2000, 1, 3) + seconds / kSecondsPerDay));
    if (day > 0)
        text += QString(" (day %1)").arg(day + 1);
    return text;
}

}  // namespace

// Qt::Window makes this a top-level window even when it has a parent; the loader exists before any
// widget so the callbacks below can be set on it.
TLogWindow::TLogWindow(QWidget* parent) : QWidget(parent, Qt::Window), FLoader(std::make_unique<TLogLoader>())
{
    setObjectName("LogWindow");
    setWindowTitle("KORVANT Log Viewer");
    resize(960, 640);

    // Every widget belongs to this window through its layouts.
    OpenButton = new QPushButton("Open Log...");
    OpenButton->setObjectName("OpenButton");
    ReloadButton = new QPushButton("Reload");
    ReloadButton->setObjectName("ReloadButton");
    Units = new TUnitChooser;
    WholeButton = new QPushButton("Whole Log");
    WholeButton->setObjectName("WholeButton");
    SaveButton = new QPushButton("Save as PNG...");
    SaveButton->setObjectName("SaveButton");
    // Labels sit on their tick values rather than between categories, so each time label marks an
    // exact moment.
    FTimeAxis = new QCategoryAxis;  // the chart owns it
    FTimeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    Chart = new TLambdaChart(FTimeAxis);
    Chart->setObjectName("LogChart");
    // A dragged rectangle zooms both axes; the value axis change that follows is what sets
    // FUserValueRange below.
    Chart->setRubberBand(QChartView::RectangleRubberBand);
    // Strong focus lets the chart receive the keys handled by KeyPressed through OnKey.
    Chart->setFocusPolicy(Qt::StrongFocus);
    Readout = new QLabel;
    Readout->setObjectName("Readout");
    StatusLine = new QLabel;
    StatusLine->setObjectName("StatusLine");
    Progress = new QProgressBar;
    Progress->setObjectName("Progress");
    // The bar works in percent and stays hidden until ShowProgress; UpdateStatus hides it again.
    Progress->setRange(0, 100);
    Progress->hide();
    CancelButton = new QPushButton("Cancel");
    CancelButton->setObjectName("CancelButton");
    CancelButton->hide();

    auto* controls = new QHBoxLayout;
    controls->addWidget(OpenButton);
    controls->addWidget(ReloadButton);
    controls->addSpacing(12);
    controls->addWidget(Units);
    controls->addStretch();
    controls->addWidget(WholeButton);
    controls->addWidget(SaveButton);

    auto* stats = new QGridLayout;
    const char* headings[] = {"minimum", "mean", "maximum"};
    // Row 0 holds the headings in columns 1 to 3; column 0 holds the channel names below.
    for (int column = 0; column < 3; ++column)
        stats->addWidget(new QLabel(headings[column]), 0, column + 1, Qt::AlignRight);
    for (int c = 0; c < 4; ++c) {
        auto* name = new QLabel(QString("CH%1").arg(c + 1));
        name->setStyleSheet(QString("color: %1; font-weight: bold").arg(ChannelColor(c).name()));
        stats->addWidget(name, c + 1, 0);
        for (int column = 0; column < 3; ++column) {
            auto* label = new QLabel("-");
            label->setObjectName(QString("Stats%1%2").arg(c + 1).arg(headings[column]));
            stats->addWidget(label, c + 1, column + 1, Qt::AlignRight);
            // Column 0 is minimum, 1 mean and 2 maximum, the same order Redraw writes them in.
            StatsLabels[static_cast<size_t>(c)][static_cast<size_t>(column)] = label;
        }
    }
    stats->setColumnMinimumWidth(1, 80);
    stats->setColumnMinimumWidth(2, 80);
    stats->setColumnMinimumWidth(3, 80);
    auto* below = new QHBoxLayout;
    below->addLayout(stats);
    below->addSpacing(24);
    below->addWidget(Readout, 1, Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(Chart, 1);
    layout->addLayout(below);
    auto* status = new QHBoxLayout;
    status->addWidget(StatusLine, 1);
    status->addWidget(Progress);
    status->addWidget(CancelButton);
    layout->addLayout(status);

    // A single-shot zero-interval timer: several starts within one pass of the event loop give one
    // Redraw, and Redraw(from, to) stops it when it draws first.
    FRedrawTimer = new QTimer(this);
    FRedrawTimer->setSingleShot(true);
    FRedrawTimer->setInterval(0);
    AskLogFileName = [this] { return ::AskLogFileName(this); };
    AskPngFileName = [this] { return ::AskPngFileName(this); };

    // Wraps a handler so each signal runs it through GuardedCall.
    const auto guarded = [](auto handler) { return [handler] { GuardedCall(handler); }; };
    connect(FRedrawTimer, &QTimer::timeout, this, guarded([this] { Redraw(); }));
    // QCategoryAxis derives from QValueAxis, so its rangeChanged signal is used directly.
    connect(FTimeAxis, &QValueAxis::rangeChanged, this, guarded([this] { TimeRangeChanged(); }));
    // Range changes made outside Redraw (FSettingRange false) come from the chart's own zooming,
    // so Redraw keeps that value range until ShowWhole or a unit change clears the flag.
    connect(Chart->ValueAxis(), &QValueAxis::rangeChanged, this, [this] {
        if (!FSettingRange)
            FUserValueRange = true;
    });
    connect(OpenButton, &QPushButton::clicked, this, guarded([this] { OpenClick(); }));
    // Reload opens the current file's path again; before the first log is loaded it does nothing.
    connect(ReloadButton, &QPushButton::clicked, this, guarded([this] {
                if (!FData.Path.empty())
                    Open(QString::fromStdString(FData.Path));
            }));
    connect(CancelButton, &QPushButton::clicked, this, guarded([this] { CancelOpen(); }));
    FLoader->OnProgress = [this](std::uint64_t done, std::uint64_t total) { ShowProgress(done, total); };
    FLoader->OnLoaded = [this](TLogData&& data) { GuardedCall([&] { Loaded(std::move(data)); }); };
    FLoader->OnFailed = [this](std::exception_ptr error) { Failed(error); };
    connect(WholeButton, &QPushButton::clicked, this, guarded([this] { ShowWhole(); }));
    connect(SaveButton, &QPushButton::clicked, this, guarded([this] { SavePngClick(); }));
    // A new unit drops any value range chosen by hand, since that range was in the old unit's
    // numbers.
    Units->OnChange = [this] {
        GuardedCall([this] {
            Chart->SetUnit(Units->Unit());
            FUserValueRange = false;
            Redraw();
        });
    };
    Chart->OnHover = [this](std::optional<double> value) {
        FHover = value;
        UpdateReadout();
    };
    // Positive steps zoom in around the time under the mouse: two steps give 0.8² = 0.64 of the
    // span.
    Chart->OnWheel = [this](double steps, double value) {
        GuardedCall([&] { ZoomAt(std::pow(kWheelZoom, steps), value); });
    };
    // Pixels become a fraction of the plot's width, negated so dragging right shows earlier times:
    // 100 pixels over 800 columns gives Pan(-0.125).
    Chart->OnDrag = [this](int pixels) {
        GuardedCall([&] { Pan(-static_cast<double>(pixels) / Chart->Columns()); });
    };
    Chart->OnTimeRange = [this](double from, double to) { UpdateTimeTicks(from, to); };
    // Stays false when GuardedCall stops the handler, so the key is reported unused.
    Chart->OnKey = [this](int key) {
        bool used = false;
        GuardedCall([&] { used = KeyPressed(key); });
        return used;
    };
    // With no log loaded Whole gives 0..60 s, so the axes start with a sensible range.
    ShowWhole();
    UpdateStatus();
}

TLogWindow::~TLogWindow() = default;

void TLogWindow::Open(const QString& path, TOpenFailed failed)
{
    // Starting the loader replaces any read in progress; the callback of that earlier Open is
    // overwritten just below.
    FLoader->Start(path.toStdString());
    FLoading = path;
    FOpenFailed = std::move(failed);
    // Shows the bar at 0% at once, before the loader reports anything.
    ShowProgress(0, 1);
}

bool TLogWindow::Loading() const
{
    return FLoader->Busy();
}

void TLogWindow::CancelOpen()
{
    // FOpenFailed is cleared so that nothing is reported for a read that was dropped; UpdateStatus
    // then hides the bar and describes the log still shown.
    FLoader->Cancel();
    FOpenFailed = nullptr;
    UpdateStatus();
}

void TLogWindow::ShowProgress(std::uint64_t done, std::uint64_t total)
{
    // Percent of the bytes read, e.g. 512 of 2048 gives 25; a total of 0 counts as finished (100).
    Progress->setValue(total ? static_cast<int>(done * 100 / total) : 100);
    StatusLine->setText("Reading " + FLoading);
    Progress->show();
    CancelButton->show();
}

void TLogWindow::Loaded(TLogData&& data)
{
    FOpenFailed = nullptr;
    // The earlier log is replaced only here, after a read succeeds, so a failed or cancelled read
    // leaves it shown.
    FData = std::move(data);
    setWindowTitle("KORVANT Log Viewer - " + QFileInfo(QString::fromStdString(FData.Path)).fileName());
    UpdateStatus();
    // ShowWhole also resets any value range chosen by hand, since it belonged to the previous log.
    ShowWhole();
}

void TLogWindow::Failed(std::exception_ptr error)
{
    UpdateStatus();
    // Cleared before it is called, so a callback that calls Open again keeps its new FOpenFailed.
    const TOpenFailed failed = std::exchange(FOpenFailed, nullptr);
    try {
        // A standard exception's message goes to the caller's callback; anything else goes to
        // HandleApplicationException even when a callback was given.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        if (failed)
            failed(e.what());
        else
            HandleApplicationException();
    } catch (...) {
        HandleApplicationException();
    }
}

void TLogWindow::ShowWindow()
{
    show();
    raise();
    activateWindow();
}

std::pair<double, double> TLogWindow::Whole() const
{
    // An empty log still gets a 60 s span to draw the axes over.
    if (FData.Readings.empty())
        return {0, 60};
    const double first = FData.Readings.front().Time;
    const double last = FData.Readings.back().Time;
    // A log shorter than kMinSpan is widened around itself: a single reading at 100 s gives
    // 99.5..100.5. This also keeps last - first at kMinSpan or more, which std::clamp in Clamped
    // requires.
    if (last - first < kMinSpan)
        return {first - kMinSpan / 2, last + kMinSpan / 2};
    return {first, last};
}

std::pair<double, double> TLogWindow::Range() const
{
    return {FTimeAxis->min(), FTimeAxis->max()};
}

std::pair<double, double> TLogWindow::Clamped(double from, double to) const
{
    const auto [first, last] = Whole();
    // Never narrower than kMinSpan, never wider than the log, never beyond its ends.
    const double span = std::clamp(to - from, kMinSpan, last - first);
    from = std::clamp(from, first, last - span);
    return {from, from + span};
}

void TLogWindow::ShowRange(double from, double to)
{
    const auto [first, last] = Clamped(from, to);
    Redraw(first, last);
}

void TLogWindow::ShowWhole()
{
    FUserValueRange = false;
    const auto [first, last] = Whole();
    ShowRange(first, last);
}

void TLogWindow::ZoomAt(double factor, double time)
{
    const auto [from, to] = Range();
    // Each side scales about the fixed time, so that time keeps its place: range 0..100, time 25,
    // factor 0.8 gives 5..85, with 25 still a quarter of the way across.
    ShowRange(time - (time - from) * factor, time + (to - time) * factor);
}

void TLogWindow::Pan(double fraction)
{
    const auto [from, to] = Range();
    // Shift in seconds: range 0..100 with fraction 0.1 gives 10..110, which Clamped then pulls
    // back to 0..100 at the end of the log.
    const double shift = (to - from) * fraction;
    ShowRange(from + shift, to + shift);
}

void TLogWindow::TimeRangeChanged()
{
    // A dragged box or a right click: drawn, and kept within the log, once Qt Charts has
    // finished changing its axes.
    if (!FSettingRange)
        FRedrawTimer->start();
}

void TLogWindow::Redraw()
{
    const auto [from, to] = Range();
    // Re-clamps whatever the chart holds, since a dragged box or right click can leave the axis
    // outside the log.
    const auto [first, last] = Clamped(from, to);
    Redraw(first, last);
}

void TLogWindow::Redraw(double from, double to)
{
    // This draw covers any redraw still pending from the timer.
    FRedrawTimer->stop();
    const TValueUnit unit = Units->Unit();
    // One column per two pixels and never fewer than one: 801 pixels give 400 columns. YScale puts
    // the statistics and the points in the displayed unit.
    const TDecimated decimated = Decimate(FData.View(), {.From = from, .To = to, .Columns = std::max(1, Chart->Columns() / kPixelsPerColumn),
                                                         .MaxGap = kMaxGap, .YScale = unit.Factor()});
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (size_t c = 0; c < 4; ++c) {
        const TChannelStats& s = decimated.Stats[c];
        // A channel without readings in the range shows "-" in all three columns; Mean is asked
        // for only when Count is non-zero.
        const auto text = [&](double v) { return s.Count ? QString::fromStdString(unit.Format(v)) : QString("-"); };
        StatsLabels[c][0]->setText(text(s.Min));
        StatsLabels[c][1]->setText(text(s.Count ? s.Mean() : 0));
        StatsLabels[c][2]->setText(text(s.Max));
        low = std::min(low, s.Min);
        high = std::max(high, s.Max);
    }
    const double one = unit.Factor();
    // The range chosen by hand wins; otherwise the data's overall minimum and maximum decide. When
    // no channel has readings, low stays infinite and the range is built around lambda 1
    // (unit.Factor() in the unit shown).
    const auto values = FUserValueRange ? Chart->ValueRange()
                        : low <= high   ? AutomaticRange(low, high, unit)
                                        : AutomaticRange(one, one, unit);
    // While set, the axis changes made by Show neither schedule another redraw (TimeRangeChanged)
    // nor count as a range chosen by hand.
    FSettingRange = true;
    Chart->Show(decimated, {from, to}, values);
    FSettingRange = false;
    UpdateReadout();
}

void TLogWindow::UpdateReadout()
{
    if (!FHover) {
        Readout->setText(FData.Readings.empty() ? QString() : "Point at the chart for the time and values there");
        return;
    }
    const auto [from, to] = Range();
    // Matches readings within one pixel column's worth of time but never under half a second: 3600
    // s over 900 columns gives 4 s.
    const double tolerance = std::max(0.5, (to - from) / Chart->Columns());
    // *FHover is in the log's seconds, the same scale as Readings' Time.
    const TReading* reading = FData.View().Nearest(*FHover, tolerance);
    if (!reading) {
        Readout->setText("no reading");
        return;
    }
    Readout->setText(TimeText(reading->Time) + "   " + ValuesText(reading->Lambda, Units->Unit()));
}

void TLogWindow::UpdateTimeTicks(double from, double to)
{
    // All old labels go before new ones are added for the new range.
    for (const QString& label : FTimeAxis->categoriesLabels())
        FTimeAxis->remove(label);
    // The first category starts at the left edge of the range shown.
    FTimeAxis->setStartValue(from);
    for (const double tick : TicksBetween(from, to, NiceTimeStep(to - from, kTimeSteps)))
        FTimeAxis->append(TimeText(tick), tick);
}

void TLogWindow::UpdateStatus()
{
    Progress->hide();
    CancelButton->hide();
    // Reload works only once a log has been loaded.
    ReloadButton->setEnabled(!FData.Path.empty());
    if (FData.Path.empty()) {
        StatusLine->setText("No log open");
        return;
    }
    StatusLine->setText(QString("%1 readings, %2 damaged lines skipped   %3")
                            .arg(FData.Readings.size())
                            .arg(FData.Skipped)
                            .arg(QString::fromStdString(FData.Path)));
}

void TLogWindow::OpenClick()
{
    // An empty path (dialog cancelled, or no dialog set) opens nothing.
    const QString path = AskLogFileName ? AskLogFileName() : QString();
    if (!path.isEmpty())
        Open(path);
}

void TLogWindow::SavePngClick()
{
    const QString path = AskPngFileName ? AskPngFileName() : QString();
    if (!path.isEmpty())
        Chart->SavePng(path);
}

bool TLogWindow::KeyPressed(int key)
{
    const auto [from, to] = Range();
    const double middle = (from + to) / 2;
    switch (key) {
    case Qt::Key_Left: Pan(-kKeyPan); return true;
    case Qt::Key_Right: Pan(kKeyPan); return true;
    case Qt::Key_Plus:
    // "+" and "=" zoom in about the middle; "-" zooms out by 1/0.8 = 1.25, exactly undoing one
    // step in.
    case Qt::Key_Equal: ZoomAt(kWheelZoom, middle); return true;
    case Qt::Key_Minus: ZoomAt(1 / kWheelZoom, middle); return true;
    case Qt::Key_Home: ShowWhole(); return true;
    // Unhandled keys return false so the chart can deal with them itself.
    default: return false;
    }
}

void TLogWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Deferred through the timer so a run of resize events gives one redraw.
    FRedrawTimer->start();  // the plot's columns change
}
