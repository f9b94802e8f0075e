// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/AbAccessible.h"

#include <QAccessibleWidget>

#include "platform/framework/FormatFloat.h"
#include "widgets/AbLED.h"
#include "widgets/AbRMeter.h"
#include "widgets/AbVInd.h"

namespace {

QString FromLatin1(const std::string& Text)
{
    return QString::fromLatin1(Text.data(), static_cast<qsizetype>(Text.size()));
}

// A meter or a readout: read-only, named by its caption, valued by the digits it shows.
class AnalogAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    AnalogAccessible(TAbAnalogGControl& Control, QAccessible::Role Role)
        : QAccessibleWidget(&Control, Role), FControl(Control)
    {
    }

    QString text(QAccessible::Text T) const override
    {
        if (T == QAccessible::Name && widget()->accessibleName().isEmpty())
            return FromLatin1(FControl.ShownName());
        if (T == QAccessible::Value)
            return FromLatin1(FControl.ShownValueText());
        return QAccessibleWidget::text(T);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType T) override
    {
        if (T == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(T);
    }

    // The number of the shown text in the locale of the patterns, so that the value follows what the control displays;
    // the stored reading where the text holds none (a pattern with other characters).
    QVariant currentValue() const override { return ShownNumber(FControl); }
    void setCurrentValue(const QVariant&) override {}  // an instrument only shows
    QVariant maximumValue() const override
    {
        return static_cast<double>(FControl.SignalSettings().ValueTo());
    }
    QVariant minimumValue() const override
    {
        return static_cast<double>(FControl.SignalSettings().ValueFrom());
    }
    QVariant minimumStepSize() const override { return 0.0; }

    static double ShownNumber(const TAbAnalogGControl& Control)
    {
        bool ok = false;
        const double shown = FormatSettings().Locale.toDouble(FromLatin1(Control.ShownValueText()), &ok);
        return ok ? shown : static_cast<double>(Control.Value());
    }

private:
    TAbAnalogGControl& FControl;
};

// A lamp: read-only, named by its caption, checked while lit.
class LampAccessible : public QAccessibleWidget {
public:
    explicit LampAccessible(TAbLED& Lamp) : QAccessibleWidget(&Lamp, QAccessible::Indicator), FLamp(Lamp) {}

    QString text(QAccessible::Text T) const override
    {
        if (T == QAccessible::Name && widget()->accessibleName().isEmpty())
            return FromLatin1(FLamp.Caption());
        return QAccessibleWidget::text(T);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.checkable = true;
        s.checked = FLamp.Checked();
        return s;
    }

private:
    TAbLED& FLamp;
};

QAccessibleInterface* InstrumentInterface(const QString&, QObject* Object)
{
    if (auto* meter = dynamic_cast<TAbRMeter*>(Object))
        return new AnalogAccessible(*meter, QAccessible::Dial);  // Qt owns and caches it
    if (auto* readout = dynamic_cast<TAbValueInd*>(Object))
        return new AnalogAccessible(*readout, QAccessible::Indicator);  // likewise
    if (auto* lamp = dynamic_cast<TAbLED*>(Object))
        return new LampAccessible(*lamp);  // likewise
    return nullptr;
}

}  // namespace

void InstallInstrumentAccessibility()
{
    // Qt keeps a list of factories; one entry is enough however often this is called.
    QAccessible::removeFactory(InstrumentInterface);
    QAccessible::installFactory(InstrumentInterface);
}

void AnnounceShownValue(QWidget& Control)
{
    if (!QAccessible::isActive())
        return;
    const auto* analog = dynamic_cast<const TAbAnalogGControl*>(&Control);
    QAccessibleValueChangeEvent event(&Control, analog ? AnalogAccessible::ShownNumber(*analog) : QVariant());
    QAccessible::updateAccessibility(&event);
}

void AnnounceLampState(QWidget& Lamp)
{
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(&Lamp, changed);
    QAccessible::updateAccessibility(&event);
}
