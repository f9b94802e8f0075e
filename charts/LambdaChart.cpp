// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "charts/LambdaChart.h"

#include <QLegendMarker>
#include <QLineSeries>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QValueAxis>

#include <algorithm>

#include "charts/AxisTicks.h"
#include "platform/framework/Exception.h"
#include "platform/framework/FormatFloat.h"

namespace {

constexpr double kMinimumLambdaSpan = 0.1;
constexpr int kValueSteps = 8;

}  // namespace

// colors.at throws std::out_of_range for a channel outside 0 to 3, so the four series and the
// eight limit lines are the only callers that can pass an index.
QColor ChannelColor(int channel)
{
    static const std::array<QColor, 4> colors{QColor(200, 40, 40), QColor(30, 100, 200), QColor(40, 150, 60),
                                              QColor(220, 130, 0)};
    return colors.at(static_cast<size_t>(channel));
}

std::pair<double, double> AutomaticRange(double low, double high, const TValueUnit& unit)
{
    const double minimum = kMinimumLambdaSpan * unit.Factor();
    const double middle = (low + high) / 2;
    // The readings' span gets a tenth on top and is never below the minimum. For example, low 0.8
    // and high 1.2 with factor 1 give 0.44, so the range is 0.78 to 1.22. Low and high both 1 give
    // 0, raised to 0.1, so the range is 0.95 to 1.05.
    const double half = std::max((high - low) * 1.1, minimum) / 2;
    return {middle - half, middle + half};
}

// The view owns the chart from the start: one that replaced the view's own would leave
// that one to leak.
TLambdaChart::TLambdaChart(QValueAxis* timeAxis, QWidget* parent)
    : QChartView(new QChart, parent), FTimeAxis(timeAxis), FValueAxis(new QValueAxis)
{
    QChart* chart = this->chart();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setLocalizeNumbers(true);
    chart->setLocale(FormatSettings().Locale);
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->setMargins(QMargins(4, 4, 4, 4));
    // The axes are added to the chart before any series, because attachAxis needs an axis the
    // chart already holds.
    chart->addAxis(FTimeAxis, Qt::AlignBottom);
    chart->addAxis(FValueAxis, Qt::AlignLeft);
    FValueAxis->setTickType(QValueAxis::TicksDynamic);
    FValueAxis->setTickAnchor(0);
    // Each channel's series is attached to both axes. FSeries then keeps the index order that
    // Show, Series and TimeAt rely on.
    for (int c = 0; c < 4; ++c) {
        auto* series = new QLineSeries;  // the chart owns it
        series->setName(QString("CH%1").arg(c + 1));
        QPen pen(ChannelColor(c));
        pen.setWidth(1);
        series->setPen(pen);
        series->setMarkerSize(5);
        chart->addSeries(series);
        series->attachAxis(FTimeAxis);
        series->attachAxis(FValueAxis);
        FSeries[static_cast<size_t>(c)] = series;
    }
    setRenderHint(QPainter::Antialiasing, false);
    setRubberBand(QChartView::NoRubberBand);
    setMouseTracking(true);
    // Sets the value axis title from a default-constructed unit until the view calls SetUnit.
    SetUnit(TValueUnit());
}

int TLambdaChart::Columns() const
{
    // This is clamped to at least 1, so decimation never aims at zero columns before the plot area
    // has a width.
    return std::max(1, static_cast<int>(chart()->plotArea().width()));
}

void TLambdaChart::Show(const TDecimated& decimated, std::pair<double, double> time, std::pair<double, double> values)
{
    // Only series that hold points are cleared, so that no axis change below makes Qt Charts lay
    // out old lines again.
    for (QLineSeries* series : FSeries) {
        if (series->count() > 0)
            series->clear();
    }
    // The handler runs before the time axis gets its range, so its tick layout is in place when
    // the range is set.
    if (OnTimeRange)
        OnTimeRange(time.first, time.second);
    FTimeAxis->setRange(time.first, time.second);
    const auto [low, high] = values;
    // The tick step and the label decimals both come from the value span, so the labels show as
    // many decimals as the step needs.
    const double step = NiceStep(high - low, kValueSteps);
    // The interval first: Qt Charts lays the ticks out again when the range changes.
    FValueAxis->setTickInterval(step);
    FValueAxis->setLabelFormat(QString("%.%1f").arg(StepDecimals(step)));
    FValueAxis->setRange(low, high);
    for (size_t c = 0; c < 4; ++c) {
        FSeries[c]->replace(decimated.Points[c]);
        // A reading alone between two gaps has no line to show it: it gets a dot.
        if (FHasDots[c] || !decimated.Lone[c].isEmpty()) {
            QHash<int, QHash<QXYSeries::PointConfiguration, QVariant>> dots;
            for (const int index : decimated.Lone[c])
                dots[index][QXYSeries::PointConfiguration::Visibility] = true;
            FSeries[c]->setPointsConfiguration(dots);
            FHasDots[c] = !dots.isEmpty();
        }
    }
}

void TLambdaChart::SetUnit(const TValueUnit& unit)
{
    FValueAxis->setTitleText(unit.Name());
}

void TLambdaChart::ShowLimits(const std::array<TLimitLines, 4>& limits, double factor)
{
    // A chart that never had limits returns here without making lines. FLimitSeries[0] is the test
    // because the loop below makes all eight lines in one pass.
    const bool any = std::any_of(limits.begin(), limits.end(), [](const TLimitLines& l) { return l.Rich || l.Lean; });
    if (!any && !FLimitSeries[0])
        return;
    QChart* chart = this->chart();
    for (size_t i = 0; i < FLimitSeries.size(); ++i) {
        // Even indices are rich limits and odd ones lean, so index 5 is channel 2's lean line.
        const size_t channel = i / 2;
        if (!FLimitSeries[i]) {
            auto* series = new QLineSeries;  // the chart owns it
            QPen pen(ChannelColor(static_cast<int>(channel)));
            pen.setWidth(1);
            pen.setStyle(Qt::DashLine);
            series->setPen(pen);
            chart->addSeries(series);
            series->attachAxis(FTimeAxis);
            series->attachAxis(FValueAxis);
            // The limit lines are hidden from the legend, so the legend keeps only the four
            // channels.
            for (QLegendMarker* marker : chart->legend()->markers(series))
                marker->setVisible(false);
            FLimitSeries[i] = series;
        }
        const std::optional<double>& limit = i % 2 == 0 ? limits[channel].Rich : limits[channel].Lean;
        if (!limit) {
            if (FLimitSeries[i]->count() > 0)
                FLimitSeries[i]->clear();
            continue;
        }
        const double y = *limit * factor;
        // The line spans the time axis as it is at this call. It does not follow a later range
        // change unless ShowLimits is called again.
        FLimitSeries[i]->replace(QList<QPointF>{{FTimeAxis->min(), y}, {FTimeAxis->max(), y}});
    }
}

std::pair<double, double> TLambdaChart::ValueRange() const
{
    return {FValueAxis->min(), FValueAxis->max()};
}

void TLambdaChart::SavePng(const QString& path)
{
    if (!grab().save(path, "PNG"))
        throw EInOutError("Cannot write the picture " + path.toStdString());
}

std::optional<double> TLambdaChart::TimeAt(QPointF position) const
{
    // The widget position is mapped to scene and then chart coordinates. Mapping through
    // FSeries[0] is enough because every series shares the same two axes.
    const QPointF scene = mapToScene(position.toPoint());
    const QPointF inChart = chart()->mapFromScene(scene);
    if (!chart()->plotArea().contains(inChart))
        return std::nullopt;
    return chart()->mapToValue(inChart, FSeries[0]).x();
}

void TLambdaChart::mouseMoveEvent(QMouseEvent* event)
{
    // FDragX is only set during a middle-button drag. Each move reports the change since the last
    // one: from 100 to 106 gives OnDrag(6), and 106 becomes the new start.
    if (FDragX && OnDrag) {
        const int x = event->position().toPoint().x();
        OnDrag(x - *FDragX);
        FDragX = x;
    }
    if (OnHover)
        OnHover(TimeAt(event->position()));
    // The event still goes to the base class, so Qt Charts keeps its own mouse handling.
    QChartView::mouseMoveEvent(event);
}

void TLambdaChart::mousePressEvent(QMouseEvent* event)
{
    // Without OnDrag the middle button falls through to Qt Charts.
    if (event->button() == Qt::MiddleButton && OnDrag) {
        FDragX = event->position().toPoint().x();
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void TLambdaChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton && FDragX) {
        FDragX.reset();
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

void TLambdaChart::leaveEvent(QEvent* event)
{
    // Null tells the view that the mouse has left the chart.
    if (OnHover)
        OnHover(std::nullopt);
    QChartView::leaveEvent(event);
}

void TLambdaChart::wheelEvent(QWheelEvent* event)
{
    const auto time = TimeAt(event->position());
    if (!OnWheel || !time) {
        QChartView::wheelEvent(event);
        return;
    }
    // angleDelta counts eighths of a degree, so 120 is one 15-degree step. A delta of 240 gives
    // 2.0 and -120 gives -1.0.
    OnWheel(event->angleDelta().y() / 120.0, *time);
    event->accept();
}

void TLambdaChart::keyPressEvent(QKeyEvent* event)
{
    // Before the scroll area, which would take the arrow keys.
    if (OnKey && OnKey(event->key())) {
        event->accept();
        return;
    }
    QChartView::keyPressEvent(event);
}
