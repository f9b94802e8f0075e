// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What a screen reader learns of the instruments: through Qt's accessibility, with a probe
// in the place of the client, on controls set up as the main window sets them up.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>
#include <QWidget>

#include <memory>
#include <ostream>

#include "app/DesignSettings.h"
#include "platform/framework/FormatFloat.h"
#include "tests/support/AccessibilityProbe.h"
#include "widgets/AbAccessible.h"
#include "widgets/AbLED.h"
#include "widgets/AbRMeter.h"
#include "widgets/AbVInd.h"

namespace {

// Each kind is a control set up the way the main window sets it up; the two meter kinds differ
// only in their display format.
enum class Kind { MeterOfThreeDecimals, MeterOfOneDecimal, LambdaReadout, VoltsReadout };

TAbAnalogGControl* Make(Kind kind, QWidget& window)
{
    switch (kind) {
    case Kind::MeterOfThreeDecimals:
    case Kind::MeterOfOneDecimal: {
        auto* meter = new TAb270Meter(nullptr, &window);  // the window frees it
        SetUpLambdaMeter(*meter, 0, 0, "LAMBDA CH1", kind == Kind::MeterOfOneDecimal ? "#0.0" : "#0.000");
        return meter;
    }
    case Kind::LambdaReadout: {
        auto* readout = new TAbValueInd(nullptr, &window);  // likewise
        SetUpLambdaReadout(*readout, 300, 0, "CH1 LAMBDA");
        return readout;
    }
    case Kind::VoltsReadout: {
        auto* readout = new TAbValueInd(nullptr, &window);  // likewise
        SetUpVoltsReadout(*readout, 300, 100);
        return readout;
    }
    }
    // Only reached with a value outside the four kinds.
    return nullptr;
}

struct AnalogCase {
    const char* label;
    Kind kind;
    QLocale::Language language;
    // The reading given to SetValue; text and number are what the control reports for it after
    // rounding to its format.
    float value;
    const char* name;
    const char* text;       // as the control shows it
    double number;          // the value interface's current value
    QAccessible::Role role;
};

void PrintTo(const AnalogCase& c, std::ostream* os)
{
    *os << c.label;
}

class AccessibleAnalog : public testing::TestWithParam<AnalogCase> {};

TEST_P(AccessibleAnalog, NamesTheCaptionAndTellsTheShownValueAndItsChanges)
{
    const AnalogCase& c = GetParam();
    const ScopedFormatLocale locale{QLocale(c.language)};
    InstallInstrumentAccessibility();  // before the controls, whose interfaces Qt keeps
    QWidget window;
    window.resize(600, 300);
    TAbAnalogGControl* control = Make(c.kind, window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The probe starts after the window is exposed, so the single ValueChanged expected below
    // comes from the SetValue that follows.
    const AccessibilityProbe probe;

    control->SetValue(c.value);
    // Redrawn at once, so the control has drawn the new reading before its interface is asked for
    // its text.
    control->repaint();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), c.role);
    EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), c.name);
    EXPECT_EQ(iface->text(QAccessible::Value).toStdString(), c.text);
    EXPECT_TRUE(iface->state().readOnly);
    QAccessibleValueInterface* value = iface->valueInterface();
    ASSERT_NE(value, nullptr);
    // The current value is the shown value, not the raw reading: 0.998 under "#0.0" is shown as
    // "1.0" and reported as 1.0.
    EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), c.number);
    // The maximum comes from the control's signal settings, as ValueTo.
    EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), control->SignalSettings().ValueTo());

    const auto changes = probe.EventsOf(control, QAccessible::ValueChanged);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_DOUBLE_EQ(changes[0].Value.toDouble(), c.number);
    control->SetValue(c.value);  // the same reading changes nothing
    // Still exactly one event, from the first SetValue.
    EXPECT_EQ(probe.EventsOf(control, QAccessible::ValueChanged).size(), 1u);
}

// Labels become the test names through the generator, so each must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Instruments, AccessibleAnalog,
    testing::Values(
        // label, kind, locale, value, name, shown text, current value, role
        AnalogCase{"Meter", Kind::MeterOfThreeDecimals, QLocale::English, 0.998f, "LAMBDA CH1", "0.998", 0.998,
                   QAccessible::Dial},
        AnalogCase{"MeterOfOneDecimal", Kind::MeterOfOneDecimal, QLocale::English, 0.998f, "LAMBDA CH1", "1.0", 1.0,
                   QAccessible::Dial},
        AnalogCase{"MeterWithDecimalComma", Kind::MeterOfThreeDecimals, QLocale::German, 1.25f, "LAMBDA CH1", "1,250",
                   1.25, QAccessible::Dial},
        AnalogCase{"Readout", Kind::LambdaReadout, QLocale::English, 0.998f, "CH1 LAMBDA", "0.998", 0.998,
                   QAccessible::Indicator},
        AnalogCase{"ReadoutWithDecimalComma", Kind::LambdaReadout, QLocale::German, 0.998f, "CH1 LAMBDA", "0,998",
                   0.998, QAccessible::Indicator},
        AnalogCase{"Volts", Kind::VoltsReadout, QLocale::English, 13.8f, "Power", "13.8", 13.8,
                   QAccessible::Indicator}),
    [](const testing::TestParamInfo<AnalogCase>& info) { return info.param.label; });

TEST(AccessibleLamp, NamesTheCaptionAndTellsAndAnnouncesOnAndOff)
{
    // Installed before the lamp is created, as for the analog controls.
    InstallInstrumentAccessibility();
    QWidget window;
    window.resize(300, 60);
    auto* lamp = new TAbLED(nullptr, &window);  // the window frees it
    SetUpLamp(*lamp, 0, 0, 217, "LAMBDA DATA ONLINE", 18, "Arial", 16, true, clRed, clAppWorkSpace);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const AccessibilityProbe probe;

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(lamp);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), "LAMBDA DATA ONLINE");
    EXPECT_TRUE(iface->state().checkable);
    // The lamp starts unlit, so the first SetChecked(true) is a real change.
    EXPECT_FALSE(iface->state().checked);

    lamp->SetChecked(true);
    EXPECT_TRUE(iface->state().checked);
    lamp->SetChecked(true);  // already on: nothing to announce
    lamp->SetChecked(false);
    EXPECT_FALSE(iface->state().checked);
    const auto changes = probe.EventsOf(lamp, QAccessible::StateChanged);
    // Two events, one for on and one for off; the repeated SetChecked(true) adds none.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_TRUE(changes[0].Changed.checked);
    // Both events mark checked as the state that changed, for switching off as well as on; the new
    // value is read from state() above.
    EXPECT_TRUE(changes[1].Changed.checked);
}

}  // namespace
