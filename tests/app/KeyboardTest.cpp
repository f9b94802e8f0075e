// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program from the keyboard alone: every key goes where the keyboard would send it
// (the focused widget, else the active window), against the controller stand-in on a
// pseudo-terminal linked as COM12.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <memory>
#include <ostream>

#include "app/Application.h"
#include "app/InstrumentsWindow.h"
#include "app/Unit1NC.h"
#include "app/Unit2.h"
#include "app/Unit4.h"
#include "app/Unit7.h"
#include "charts/TrendWindow.h"
#include "platform/framework/FormatFloat.h"
#include "serial/VaComm.h"
#include "tests/support/GuiDriver.h"
#include "tests/support/ScopedConfigHome.h"
#include "tests/support/SimProcess.h"
#include "widgets/AbLED.h"
#include "widgets/AbRMeter.h"
#include "widgets/AbVInd.h"

namespace {

// Fixture that builds the whole application for each test. Members are constructed in declaration
// order, so `home` and `locale` exist before `app` and are destroyed after it. `form` and
// `comPort` are references into `app`.
class KeyboardTest : public testing::Test {
protected:
    KeyboardTest()
    {
        // Error boxes are collected in `messages` instead of being shown, so each test can check
        // that none was raised and print the first one when a wait fails.
        form.Errors().SetShowBox([this](const std::string& message) { messages.push_back(message); });
    }

    // The main form must be active before any Press, because Press sends keys to whichever widget
    // has focus or to the active window.
    void ShowMainWindow()
    {
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    // Keys are delivered as the keyboard would deliver them: to the focus widget, or to the active
    // window when nothing has focus. If neither exists, the check fails instead of clicking into
    // null.
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_NE(target, nullptr) << "no window has the keyboard";
        QTest::keyClick(target, key, modifiers);
    }

    // Each character is sent as the Qt key with the same code. This works for digits and
    // upper-case letters, because Qt::Key values match their ASCII codes: '1' is 0x31, which is
    // Qt::Key_1.
    static void Type(const QString& text)
    {
        for (const QChar c : text)
            Press(static_cast<Qt::Key>(c.unicode()));
    }

    // Polls until the window is both shown and active, so keys pressed after a true result reach
    // it.
    static bool BecomesActive(QWidget& window)
    {
        return WaitUntil([&] { return window.isVisible() && QApplication::activeWindow() == &window; });
    }

    ScopedConfigHome home;
    // An en-GB format locale is fixed so that the accessible values read with a decimal point, for
    // example "0.998".
    ScopedFormatLocale locale{QLocale(QLocale::English, QLocale::UnitedKingdom)};
    TKorvantApplication app;
    TForm1& form = app.Form1();
    TComPortForm& comPort = app.ComPortForm();
    // Declared last, but the constructor body that registers the handler pushing into it runs only
    // after every member exists.
    std::vector<std::string> messages;
};

TEST_F(KeyboardTest, OpensThePortAndClosesItsWindowWithKeysAlone)
{
    const SimProcess sim({"--com", "12", "--lambda", "1=0.998", "--lambda", "2=1.020", "--volts", "13.8"});
    ShowMainWindow();

    Press(Qt::Key_C, Qt::AltModifier);  // "ComPort"
    ASSERT_TRUE(BecomesActive(comPort));
    EXPECT_TRUE(comPort.ComPortEdit1->hasFocus()) << "the number comes first";
    // Selects whatever the number field holds, so typing "12" replaces it instead of adding to it
    // (an existing "1" would otherwise become "112").
    Press(Qt::Key_A, Qt::ControlModifier);
    Type("12");
    Press(Qt::Key_Return);  // "Open Port" is the window's default button
    // On failure, prints the first captured error, or "not opened" if there was none.
    ASSERT_TRUE(WaitUntil([&] { return comPort.ComPortLED->Checked(); }))
        << (messages.empty() ? "not opened" : messages.front());
    EXPECT_EQ(form.VaComm().PortNum(), 12);
    // An exact float comparison: the indicator must hold the very value that the literal 0.998f
    // gives.
    ASSERT_TRUE(WaitUntil([&] { return form.ValueInds[0]->Value() == 0.998f; }));
    EXPECT_TRUE(WaitUntil([&] { return form.Online_LED1->Checked(); }));

    // The tab order runs from the number field to the button.
    Press(Qt::Key_Tab);
    EXPECT_TRUE(comPort.Button1->hasFocus()) << "then the button";
    Press(Qt::Key_Escape);
    EXPECT_TRUE(WaitUntil([&] { return !comPort.isVisible(); }));
    EXPECT_TRUE(form.VaComm().Active()) << "closing the window leaves the port open";
    form.activateWindow();  // what the window manager does when the window above goes
    ASSERT_TRUE(BecomesActive(form));

    // What a screen reader reads off the main window now.
    QAccessibleInterface* meter = QAccessible::queryAccessibleInterface(form.Meters[0]);
    // Null here would mean the meter offers no accessible interface.
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->text(QAccessible::Name), "LAMBDA CH1");
    EXPECT_EQ(meter->text(QAccessible::Value), "0.998");
    QAccessibleInterface* readout = QAccessible::queryAccessibleInterface(form.ValueInds[1]);
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(readout->text(QAccessible::Name), "CH2 LAMBDA");
    // Polled, because channel 2 may be shown after channel 1. On failure, prints what the readout
    // says.
    EXPECT_TRUE(WaitUntil([&] { return readout->text(QAccessible::Value) == "1.020"; }))
        << readout->text(QAccessible::Value).toStdString();

    Press(Qt::Key_Escape);  // the main window stays
    // Lets any close that Escape might have queued happen before visibility is checked.
    QApplication::processEvents();
    EXPECT_TRUE(form.isVisible());
    // The streamed front() is evaluated only when the check fails, that is, only when a message
    // exists.
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// One row per secondary window. The window and its button are reached through functions, because
// the rows are built before any application exists and each test makes its own.
struct SecondaryWindow {
    const char* label;
    Qt::Key menuKey;  // with Alt: the menu item's underlined letter
    std::function<QWidget&(TKorvantApplication&)> window;
    std::function<QPushButton*(TKorvantApplication&)> defaultButton;  // null: none
};

// gtest prints the label in failure output instead of the raw bytes of the struct.
void PrintTo(const SecondaryWindow& c, std::ostream* os)
{
    *os << c.label;
}

class SecondaryWindowKeys : public KeyboardTest, public testing::WithParamInterface<SecondaryWindow> {};

TEST_P(SecondaryWindowKeys, OpensFromTheMenuAndEscapeClosesIt)
{
    const SecondaryWindow& c = GetParam();
    QWidget& window = c.window(app);
    ShowMainWindow();

    Press(c.menuKey, Qt::AltModifier);
    ASSERT_TRUE(BecomesActive(window));
    // Only windows that have a default button check it, since being the default is what lets
    // Return press it.
    if (QPushButton* button = c.defaultButton(app)) {
        EXPECT_TRUE(button->isDefault());
    }
    Press(Qt::Key_Escape);
    EXPECT_TRUE(WaitUntil([&] { return !window.isVisible(); }));
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// Each test's name ends in its label, for example
// Windows/SecondaryWindowKeys.OpensFromTheMenuAndEscapeClosesIt/ComPort.
INSTANTIATE_TEST_SUITE_P(
    Windows, SecondaryWindowKeys,
    testing::Values(
        // label, menu key, window, default button
        SecondaryWindow{"ComPort", Qt::Key_C, [](TKorvantApplication& a) -> QWidget& { return a.ComPortForm(); },
                        [](TKorvantApplication& a) { return a.ComPortForm().Button1; }},
        SecondaryWindow{"Config", Qt::Key_F, [](TKorvantApplication& a) -> QWidget& { return a.ConfigForm(); },
                        [](TKorvantApplication& a) { return a.ConfigForm().Button1; }},
        SecondaryWindow{"About", Qt::Key_A, [](TKorvantApplication& a) -> QWidget& { return a.AboutForm(); },
                        [](TKorvantApplication&) -> QPushButton* { return nullptr; }},
        SecondaryWindow{"Chart", Qt::Key_H, [](TKorvantApplication& a) -> QWidget& { return a.TrendForm(); },
                        [](TKorvantApplication& a) { return a.TrendForm().PauseButton; }},
        SecondaryWindow{"Instruments", Qt::Key_I,
                        [](TKorvantApplication& a) -> QWidget& { return a.InstrumentsForm(); },
                        [](TKorvantApplication&) -> QPushButton* { return nullptr; }}),
    [](const testing::TestParamInfo<SecondaryWindow>& info) { return info.param.label; });

}  // namespace
