// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Unit2.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "app/Unit1NC.h"
#include "app/WindowFonts.h"
#include "app/WindowKeys.h"
#include "link/ConfigSequence.h"
#include "link/Protocol.h"
#include "config/ConfigWriter.h"
#include "platform/framework/ApplicationErrors.h"
#include "serial/VaComm.h"
#include "widgets/AbNumEdit.h"

namespace {

// The calibration fields take values from 1 to 40000. AddNumEdit passes these as the edit's
// minimum and maximum and sets eoLimitMin and eoLimitMax, so an entry outside the range is held at
// that end.
constexpr double kCalibrationMin = 1;
constexpr double kCalibrationMax = 40000;
// This is the range of both CAN address fields, the same 0-2046 that their labels show.
constexpr double kCanMin = 0;
constexpr double kCanMax = 2046;

// PortStateChanged sets this notice and later compares the message line's text against it.
// ShowWriteCheck does the same, so both checks depend on this exact string.
const char* const kPortClosedNotice = "Open the serial port (ComPort) to read or change these settings.";

// A written setting as the window shows it: a number, or a serial number's characters.
QString SettingText(std::uint8_t address, const std::vector<std::uint8_t>& bytes)
{
    // A five-byte value is a serial number and is shown in double quotes. A two-byte value is one
    // number, built by protocol::BigEndian. Any other length shows the address number.
    if (bytes.size() == 5)
        return '"' + protocol::SerialNumberText(std::span<const std::uint8_t, 5>(bytes.data(), 5)) + '"';
    if (bytes.size() == 2)
        return QString::number(protocol::BigEndian(bytes[0], bytes[1]));
    return QString::number(address);
}

// The two CAN addresses are matched first. Any other address is split into a channel (address /
// 0x10) and a low digit, where 8 means serial number. For example, 0x28 gives "CH2 serial number"
// and 0x23 gives "CH2 calibration value".
QString SettingName(std::uint8_t address)
{
    if (address == protocol::kCanAddress)
        return "CAN address";
    if (address == protocol::kSlaveCanAddress)
        return "slave CAN address";
    const int channel = address / 0x10;
    return QString("CH%1 %2").arg(channel).arg(address % 0x10 == 8 ? "serial number" : "calibration value");
}

}  // namespace

// The window registers itself as the link's configuration fields, and the destructor removes it
// again. All widgets are the window's children, so Qt deletes them with it.
TConfigForm::TConfigForm(TForm1& Form1)
    : QWidget(&Form1, Qt::Window),
      FForm1(Form1),
      FWriter(std::make_unique<TConfigWriter>(Form1.Link()))
{
    Form1.Link().SetConfigFields(this);
    setObjectName("ConfigForm");
    setWindowTitle("Configuration");
    // Taller than its classic 447 px by the message line below the button.
    setFixedSize(449, 483);
    setFont(WindowFont("MS Sans Serif", 13));

    // Each label gets the window as its parent and is sized to its text. It is bold unless the
    // last argument says otherwise.
    const auto label = [this](const char* text, int left, int top, bool bold = true) {
        auto* l = new QLabel(text, this);  // the window frees it
        l->setFont(WindowFont("MS Sans Serif", 13, bold));
        l->move(left, top);
        l->adjustSize();
        return l;
    };
    label("CAN SETUP", 160, 18);
    label("11 bit CAN address (0-2046)", 88, 51);
    label("Slave CAN address (0-2046)", 86, 82);
    label("SENSOR SETUP", 160, 112);
    label("Cal value", 143, 144);
    label("Serial number", 240, 144);
    label("Note: sensor serial number 5 characters only", 100, 326, false);
    label("Note: each sensor channel must have correct ", 100, 348, false);
    label("sensor calibration value to give correct Lambda ", 100, 370, false);
    // VersionLabel1 starts as blank spaces. SetVersionCaption later sets its text and resizes it
    // to fit.
    VersionLabel1 = label("       ", 16, 371, false);
    VersionLabel1->setObjectName("VersionLabel1");

    AbNumCAN1 = AddNumEdit(288, 48, 49, kCanMin, kCanMax);
    AbNumCAN1->setObjectName("AbNumCAN1");
    AbNumCAN2 = AddNumEdit(288, 78, 49, kCanMin, kCanMax);
    AbNumCAN2->setObjectName("AbNumCAN2");

    // The two top lists differ only for CH1, where the serial field sits 2 px higher than the
    // calibration field.
    const int rows[] = {168, 208, 248, 288};
    const int serialTops[] = {166, 208, 248, 288};
    for (int i = 0; i < 4; ++i) {
        label(("CH" + std::to_string(i + 1)).c_str(), 112, rows[i] + 4);
        AbNumEdits[static_cast<size_t>(i)] = AddNumEdit(152, rows[i], 65, kCalibrationMin, kCalibrationMax);
        AbNumEdits[static_cast<size_t>(i)]->setObjectName(QString("AbNumEdit%1").arg(i + 1));
        // The five asterisks fill the field up to its five-character limit until a read replaces
        // them.
        auto* serial = new QLineEdit("*****", this);
        serial->setObjectName(QString("SensorSN_Edit%1").arg(i + 1));
        // Wider than its classic 45 px: five characters of this machine's font need it.
        serial->setGeometry(250, serialTops[i], 58, 24);
        serial->setMaxLength(5);
        serial->setFont(WindowFont("MS Sans Serif", 13));
        SensorSN_Edits[static_cast<size_t>(i)] = serial;
        // Below each field, in the gap to the next row; the calibration's reaches left
        // under the channel's label.
        CalibrationStates[static_cast<size_t>(i)] =
            AddState(AbNumEdits[static_cast<size_t>(i)], 60, rows[i] + 24, 157, Qt::AlignRight);
        SerialStates[static_cast<size_t>(i)] = AddState(serial, 250, serialTops[i] + 24, 195, Qt::AlignLeft);
    }
    // The CAN state labels sit to the right of their fields rather than below them, because the
    // CAN rows are only 30 px apart.
    CanState = AddState(AbNumCAN1, 342, 53, 105, Qt::AlignLeft);
    SlaveCanState = AddState(AbNumCAN2, 342, 83, 105, Qt::AlignLeft);

    Button1 = new QPushButton("Read Configuration from KORVANT", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(100, 398, 245, 41);
    Button1->setFont(WindowFont("MS Sans Serif", 13, true));

    MessageLine = new QLabel(this);
    MessageLine->setObjectName("MessageLine");
    MessageLine->setGeometry(8, 443, 433, 36);
    MessageLine->setWordWrap(true);
    MessageLine->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    MessageLine->setFont(WindowFont("MS Sans Serif", 13));

    // Tab order: AbNumEdit3, AbNumEdit1, AbNumEdit2, AbNumEdit4, the button, the CAN
    // address, the four serial numbers, the slave CAN address.
    QWidget* order[] = {AbNumEdits[2], AbNumEdits[0], AbNumEdits[1], AbNumEdits[3], Button1, AbNumCAN1,
                        SensorSN_Edits[0], SensorSN_Edits[1], SensorSN_Edits[2], SensorSN_Edits[3], AbNumCAN2};
    // Each setTabOrder call puts order[i+1] right after order[i]. The loop therefore makes 10
    // calls for the 11 widgets and stops one short of the end.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    // The handlers are wired after the fields got their first contents.
    for (int i = 0; i < 4; ++i) {
        // The 1-based channel is captured by value, so each of the four handlers keeps its own
        // channel after the loop ends.
        const int channel = i + 1;
        TAbNumEdit* edit = AbNumEdits[static_cast<size_t>(i)];
        edit->OnValueChanged = [this, edit, channel](TObject*) {
            GuardedCall([&] { FWriter->CalibrationChanged(channel, edit->ValueAsInt()); });
        };
        QLineEdit* serial = SensorSN_Edits[static_cast<size_t>(i)];
        // QLineEdit::textChanged also fires when SetSerialNumber calls setText during a read, not
        // only when the user types. Both cases reach SerialNumberChanged.
        connect(serial, &QLineEdit::textChanged, this, [this, channel](const QString& text) {
            GuardedCall([&] { FWriter->SerialNumberChanged(channel, text); });
        });
    }
    AbNumCAN1->OnValueChanged = [this](TObject*) {
        GuardedCall([this] { FWriter->CanAddressChanged(AbNumCAN1->ValueAsInt()); });
    };
    AbNumCAN2->OnValueChanged = [this](TObject*) {
        GuardedCall([this] { FWriter->SlaveCanAddressChanged(AbNumCAN2->ValueAsInt()); });
    };
    connect(Button1, &QPushButton::clicked, this, [this] { GuardedCall([this] { Button1Click(); }); });
    // Button1 is the default button, so Return starts a read and Escape closes the window.
    InstallWindowKeys(*this, Button1);
    // This call comes last, after every field exists. If the port is closed when the window is
    // built, the fields start disabled and the notice is shown.
    PortStateChanged();
}

TConfigForm::~TConfigForm()
{
    // Removing the registration keeps the link from calling into a window that no longer exists.
    FForm1.Link().SetConfigFields(nullptr);
}

TConfigSequence& TConfigForm::Sequence()
{
    // The read sequence belongs to the link. This window only starts it and tells it when the
    // window closes.
    return FForm1.Link().ConfigRead();
}

TAbNumEdit* TConfigForm::AddNumEdit(int left, int top, int width, double minValue, double maxValue)
{
    auto* edit = new TAbNumEdit(nullptr, this);  // the window frees it
    edit->setGeometry(left, top, width, 24);
    edit->setFont(WindowFont("MS Sans Serif", 13));
    // The format, step, limits and the starting 0 are all set between BeginLoading and EndLoading.
    // The 0 stays until a read calls ShowValue with the controller's value.
    edit->BeginLoading();
    edit->SetFormatStr("#0.#");
    edit->SetIncrement(1);
    edit->SetMinValue(minValue);
    edit->SetMaxValue(maxValue);
    edit->SetOptions({eoLimitMin, eoLimitMax});
    edit->ShowValue(0);  // nothing read yet
    edit->EndLoading();
    return edit;
}

QLabel* TConfigForm::AddState(const QWidget* field, int left, int top, int width, Qt::Alignment alignment)
{
    auto* state = new QLabel(this);  // the window frees it
    // The state label's name is the field's name plus "State", for example "AbNumEdit1State". Each
    // field must therefore be named before AddState is called, and the constructor does that.
    state->setObjectName(field->objectName() + "State");
    state->setGeometry(left, top, width, 15);
    state->setAlignment(alignment | Qt::AlignVCenter);
    state->setFont(WindowFont("MS Sans Serif", 11));
    return state;
}

// Fields and States list the same ten settings in the same order: four calibrations, four serial
// numbers, the CAN address, the slave CAN address.
std::array<QWidget*, 10> TConfigForm::Fields() const
{
    return {AbNumEdits[0], AbNumEdits[1], AbNumEdits[2], AbNumEdits[3], SensorSN_Edits[0], SensorSN_Edits[1],
            SensorSN_Edits[2], SensorSN_Edits[3], AbNumCAN1, AbNumCAN2};
}

std::array<QLabel*, 10> TConfigForm::States() const
{
    return {CalibrationStates[0], CalibrationStates[1], CalibrationStates[2], CalibrationStates[3], SerialStates[0],
            SerialStates[1], SerialStates[2], SerialStates[3], CanState, SlaveCanState};
}

bool TConfigForm::PortOpen() const
{
    return FForm1.Link().Port().Active();
}

void TConfigForm::PortStateChanged()
{
    const bool open = PortOpen();
    for (QWidget* field : Fields())
        field->setEnabled(open);
    if (!open) {
        MessageLine->setText(kPortClosedNotice);
        // FReportAddress is cleared so that a later check for the previously reported address
        // cannot clear the port notice through the branch at the end of ShowWriteCheck.
        FReportAddress = -1;
    } else if (MessageLine->text() == kPortClosedNotice) {
        MessageLine->clear();
    }
}

void TConfigForm::ShowWindow()
{
    // The window is centred on the primary screen only the first time it is shown, and later
    // showings keep wherever it was moved. Without a primary screen it stays where it is, but
    // FPlaced is set anyway.
    if (!FPlaced) {
        FPlaced = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
    AbNumEdits[2]->setFocus();
}

void TConfigForm::Button1Click()
{
    if (!PortOpen()) {
        // Nothing would answer: the fields keep what they show.
        PortStateChanged();
        return;
    }
    // The read is started before the old state labels and the message line are cleared.
    Sequence().Start();
    // The read shows what the controller holds: what earlier writes left goes.
    for (QLabel* state : States())
        state->clear();
    MessageLine->clear();
    FReportAddress = -1;
}

void TConfigForm::Timer1Timer()
{
    FForm1.Link().ConfigTick();
}

void TConfigForm::closeEvent(QCloseEvent* event)
{
    // Escape also ends up here, because QWidget::close sends a close event. The sequence is told
    // before the base class handles the event.
    GuardedCall([this] { Sequence().WindowClosed(); });
    QWidget::closeEvent(event);
}

void TConfigForm::SetCalibration(int channel, double value)
{
    // The channel is 1-based. For a channel outside 1..4, at() throws std::out_of_range; channel
    // 0, for example, casts to the largest size_t.
    AbNumEdits.at(static_cast<size_t>(channel - 1))->ShowValue(value);
}

void TConfigForm::SetSerialNumber(int channel, const QString& text)
{
    SensorSN_Edits.at(static_cast<size_t>(channel - 1))->setText(text);
}

void TConfigForm::SetCanAddress(double value)
{
    AbNumCAN1->ShowValue(value);
}

void TConfigForm::SetSlaveCanAddress(double value)
{
    AbNumCAN2->ShowValue(value);
}

void TConfigForm::SetVersionCaption(const QString& text)
{
    VersionLabel1->setText(text);
    VersionLabel1->adjustSize();
}

void TConfigForm::ShowWriteCheck(const TWriteCheck& check)
{
    // The loop compares the address against each channel's calibration and serial number
    // addresses, then the CAN addresses are checked. An address that matches none returns without
    // changing anything.
    QLabel* state = nullptr;
    for (int channel = 1; channel <= 4; ++channel) {
        if (check.Address == protocol::CalibrationAddress(channel))
            state = CalibrationStates.at(static_cast<size_t>(channel - 1));
        else if (check.Address == protocol::SerialNumberAddress(channel))
            state = SerialStates.at(static_cast<size_t>(channel - 1));
    }
    if (check.Address == protocol::kCanAddress)
        state = CanState;
    else if (check.Address == protocol::kSlaveCanAddress)
        state = SlaveCanState;
    if (!state)
        return;

    const QString written = SettingText(check.Address, check.Written);
    QString text;
    // The grey default remains for wcChecking and wcDropped. wcDropped leaves the text empty, so
    // the label is cleared.
    QString colour = "#606060";
    QString report;
    switch (check.Outcome) {
    case TWriteCheck::wcChecking:
        text = "checking...";
        break;
    case TWriteCheck::wcConfirmed:
        text = "confirmed";
        colour = "#006400";
        break;
    case TWriteCheck::wcNotConfirmed: {
        const QString held = SettingText(check.Address, check.Held);
        text = "not confirmed: " + held;
        colour = "#B00000";
        // For example: "CH2 calibration value not confirmed: 300 was written twice, but the
        // controller holds 250." Repeated selects "twice" over "once".
        report = QString("%1 not confirmed: %2 was written %3, but the controller holds %4.")
                     .arg(SettingName(check.Address), written, check.Repeated ? "twice" : "once", held);
        break;
    }
    case TWriteCheck::wcNoAnswer:
        text = "not confirmed: no answer";
        colour = "#B00000";
        report = QString("%1 not confirmed: %2 was written %3, but the controller did not answer its read-back.")
                     .arg(SettingName(check.Address), written, check.Repeated ? "twice" : "once");
        break;
    case TWriteCheck::wcDropped:
        break;
    }
    state->setText(text);
    state->setStyleSheet("color: " + colour);
    // The tooltip is set only for wcNotConfirmed, and every other outcome clears it.
    state->setToolTip(check.Outcome == TWriteCheck::wcNotConfirmed
                          ? "Written: " + written + ". The controller holds " + SettingText(check.Address, check.Held) + "."
                          : QString());
    if (!report.isEmpty()) {
        // Once per write that did not hold; the port's notice comes first.
        if (MessageLine->text() != kPortClosedNotice) {
            MessageLine->setText(report);
            FReportAddress = check.Address;
        }
    } else if (FReportAddress == check.Address && check.Outcome != TWriteCheck::wcChecking) {
        MessageLine->clear();
        FReportAddress = -1;
    }
}
