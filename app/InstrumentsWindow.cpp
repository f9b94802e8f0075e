// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/InstrumentsWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/AlarmSound.h"
#include "app/InstrumentsFile.h"
#include "charts/UnitChooser.h"
#include "platform/framework/ApplicationErrors.h"
#include "platform/framework/Exception.h"
#include "platform/framework/FormatFloat.h"

namespace {

// The names follow kSmoothingChoices in order, so one combo box index selects both. The
// static_assert keeps the two the same length.
constexpr const char* kSmoothingTexts[] = {"none", "0.3 s", "1 s"};
static_assert(std::size(kSmoothingTexts) == kSmoothingChoices.size());

// An unset limit gives an empty field, which shows the "none" placeholder.
QString LimitText(const std::optional<double>& Limit)
{
    return Limit ? QString::fromStdString(FormatFloat("0.00#", *Limit)) : QString();
}

// A limit as typed: none for an empty field. Throws
// ERangeError naming what is wrong.
std::optional<double> ParseLimit(const QString& Text, const std::string& Name)
{
    // Blanks are trimmed, so a field holding only spaces means no limit and raises no error.
    const QString trimmed = Text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The user's decimal separator, or a point as in the settings file.
    QLocale locale = FormatSettings().Locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    // The user's locale is tried first, then the C locale. Where the decimal separator is a comma,
    // both "0,95" and "0.95" read as 0.95; a point there counts as a group separator, which is
    // refused, so the C locale then reads it.
    double value = locale.toDouble(trimmed, &ok);
    if (!ok) {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        value = c.toDouble(trimmed, &ok);
    }
    // Both ends are included: 0.1 and 10 are accepted, while 0.05 or a non-finite value throws.
    if (!ok || !std::isfinite(value) || value < kMinLimit || value > kMaxLimit)
        throw ERangeError(Name + ": \"" + trimmed.toStdString() + "\" is not a lambda from " +
                          FormatFloat("0.0", kMinLimit) + " to " + FormatFloat("0", kMaxLimit));
    return value;
}

}  // namespace

TInstrumentsWindow::TInstrumentsWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("InstrumentsWindow");
    setWindowTitle("Instruments");

    // Every widget belongs to this window through its layouts.
    Units = new TUnitChooser;
    // The ratio is held to the range the file accepts, so a ratio set here reads back unchanged.
    // With keyboard tracking off, a typed ratio applies once editing ends, not at every keystroke.
    Units->RatioBox->setRange(kMinStoich, kMaxStoich);
    Units->RatioBox->setKeyboardTracking(false);
    SmoothingBox = new QComboBox;
    SmoothingBox->setObjectName("SmoothingBox");
    for (const char* text : kSmoothingTexts)
        SmoothingBox->addItem(text);
    PeakHoldBox = new QCheckBox("Peak hold: minimum and maximum on the meters");
    PeakHoldBox->setObjectName("PeakHoldBox");
    auto* display = new QGroupBox("Display");
    auto* displayLayout = new QFormLayout(display);
    displayLayout->addRow("Unit", Units);
    displayLayout->addRow("Smoothing", SmoothingBox);
    displayLayout->addRow(PeakHoldBox);

    DelayBox = new QDoubleSpinBox;
    DelayBox->setObjectName("DelayBox");
    // The delay is shown and typed with the user's decimal separator.
    DelayBox->setLocale(FormatSettings().Locale);
    DelayBox->setRange(0, kMaxAlarmDelay);
    DelayBox->setDecimals(1);
    DelayBox->setSingleStep(0.1);
    DelayBox->setSuffix(" s");
    DelayBox->setKeyboardTracking(false);
    SoundBox = new QCheckBox("Alarm tone");
    SoundBox->setObjectName("SoundBox");
    auto* alarms = new QGroupBox("Alarms");
    auto* alarmLayout = new QVBoxLayout(alarms);
    auto* alarmForm = new QFormLayout;
    alarmForm->addRow("Delay", DelayBox);
    alarmForm->addRow(SoundBox);
    NoSoundText = new QLabel("No sound output: alarms are shown only");
    NoSoundText->setObjectName("NoSoundText");
    NoSoundText->hide();
    alarmForm->addRow(NoSoundText);
    alarmLayout->addLayout(alarmForm);
    auto* limits = new QGridLayout;
    limits->addWidget(new QLabel("Rich below (lambda)"), 0, 1);
    limits->addWidget(new QLabel("Lean above (lambda)"), 0, 2);
    // Row 0 holds the column headings, and channel i sits on row i + 1.
    for (size_t i = 0; i < RichBoxes.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        limits->addWidget(new QLabel(QString("CH%1").arg(row)), row, 0);
        RichBoxes[i] = new QLineEdit;
        RichBoxes[i]->setObjectName(QString("RichBox%1").arg(row));
        LeanBoxes[i] = new QLineEdit;
        LeanBoxes[i]->setObjectName(QString("LeanBox%1").arg(row));
        for (QLineEdit* box : {RichBoxes[i], LeanBoxes[i]}) {
            box->setPlaceholderText("none");
            // Finishing either field re-reads both fields of that channel, so a limit pair is
            // always checked as a whole.
            connect(box, &QLineEdit::editingFinished, this,
                    [this, i] { GuardedCall([this, i] { LimitsChanged(i); }); });
        }
        limits->addWidget(RichBoxes[i], row, 1);
        limits->addWidget(LeanBoxes[i], row, 2);
    }
    alarmLayout->addLayout(limits);

    Problem = new QLabel;
    Problem->setObjectName("Problem");
    Problem->setWordWrap(true);
    // The problem text is drawn in red; it stays empty until an entry is turned down.
    QPalette palette = Problem->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    Problem->setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(display);
    layout->addWidget(alarms);
    layout->addWidget(Problem);
    layout->addStretch();

    // Each control changes its own setting only: a ratio or a delay the boxes round stays
    // as the file has it while something else is switched.
    Units->OnChange = [this] { Change([this](TInstrumentSettings& s) { s.Unit = Units->Unit(); }); };
    connect(SmoothingBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A negative index, as for a combo box with no current item, is raised to 0, which selects
        // no smoothing.
        const double seconds = kSmoothingChoices[static_cast<size_t>(std::max(0, index))];
        Change([seconds](TInstrumentSettings& s) { s.Smoothing = seconds; });
    });
    connect(PeakHoldBox, &QCheckBox::toggled, this,
            [this](bool on) { Change([on](TInstrumentSettings& s) { s.PeakHold = on; }); });
    connect(DelayBox, &QDoubleSpinBox::valueChanged, this,
            [this](double delay) { Change([delay](TInstrumentSettings& s) { s.AlarmDelay = delay; }); });
    connect(SoundBox, &QCheckBox::toggled, this,
            [this](bool on) { Change([on](TInstrumentSettings& s) { s.Sound = on; }); });

    // The defaults are shown at once, so the controls agree with FSettings before any settings are
    // read.
    ShowSettings(FSettings);
}

// FShowing is raised while the controls are set, so the signals they emit reach Change and
// LimitsChanged, which return without applying. FSettings is set first, so ShowLimits shows the
// new limits. A smoothing that is not one of the choices shows as "none", while FSettings keeps
// the value.
void TInstrumentsWindow::ShowSettings(const TInstrumentSettings& Settings)
{
    FShowing = true;
    FSettings = Settings;
    Units->SetUnit(Settings.Unit);
    const auto* choice = std::find(kSmoothingChoices.begin(), kSmoothingChoices.end(), Settings.Smoothing);
    SmoothingBox->setCurrentIndex(choice == kSmoothingChoices.end()
                                      ? 0
                                      : static_cast<int>(choice - kSmoothingChoices.begin()));
    PeakHoldBox->setChecked(Settings.PeakHold);
    DelayBox->setValue(Settings.AlarmDelay);
    SoundBox->setChecked(Settings.Sound);
    for (size_t i = 0; i < Settings.Channels.size(); ++i)
        ShowLimits(i);
    Problem->clear();
    FShowing = false;
}

void TInstrumentsWindow::ShowWindow()
{
    // Asked each time, not at start-up: a sound output may come or go meanwhile.
    NoSoundText->setVisible(!AlarmToneAvailable());
    show();
    raise();
    activateWindow();
}

void TInstrumentsWindow::Apply(const TInstrumentSettings& Settings)
{
    // The problem text is cleared even when nothing changes, so mending an entry back to the
    // current limits removes the message.
    Problem->clear();
    // Settings equal to the current ones do not reach OnChange: retyping the same limit calls
    // nothing.
    if (Settings == FSettings)
        return;
    FSettings = Settings;
    if (OnChange)
        OnChange(FSettings);
}

void TInstrumentsWindow::Change(const std::function<void(TInstrumentSettings&)>& Edit)
{
    if (FShowing)
        return;
    GuardedCall([&] {
        // A copy of the current settings is edited, so only the control's own field changes. A
        // ratio or delay the boxes would round keeps its exact value.
        TInstrumentSettings s = FSettings;
        Edit(s);
        Apply(s);
    });
}

void TInstrumentsWindow::LimitsChanged(size_t Channel)
{
    if (FShowing)
        return;
    // Names the channel from 1 in messages, as the grid does.
    const std::string name = "CH" + std::to_string(Channel + 1);
    TInstrumentSettings s = FSettings;
    TInstrumentSettings::TLimits& limits = s.Channels[Channel];
    try {
        // Both fields are parsed on every edit. If either one throws, FSettings keeps the
        // channel's old limits, because only the copy s was touched.
        limits.Rich = ParseLimit(RichBoxes[Channel]->text(), name + " rich");
        limits.Lean = ParseLimit(LeanBoxes[Channel]->text(), name + " lean");
        // Equal limits are refused as well as a rich limit above the lean one.
        if (limits.Rich && limits.Lean && *limits.Rich >= *limits.Lean)
            throw ERangeError(name + ": the rich limit " + FormatFloat("0.00#", *limits.Rich) +
                              " is not below the lean limit " + FormatFloat("0.00#", *limits.Lean));
    } catch (const ERangeError& e) {
        // The fields keep what was typed, so it can be mended; the channel keeps its limits.
        Problem->setText(QString::fromStdString(e.Message() + "; not applied."));
        return;
    }
    // Once applied, the fields are rewritten from FSettings in the form LimitText gives, so they
    // show the limits as kept.
    Apply(s);
    ShowLimits(Channel);
}

void TInstrumentsWindow::ShowLimits(size_t Channel)
{
    const auto& limits = FSettings.Channels[Channel];
    RichBoxes[Channel]->setText(LimitText(limits.Rich));
    LeanBoxes[Channel]->setText(LimitText(limits.Lean));
}
