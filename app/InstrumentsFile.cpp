// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/InstrumentsFile.h"

#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/framework/Exception.h"

namespace {

// A group of the file as it is read: its values as text, and the problems found.
class TGroupReader {
public:
    // Opens the group as soon as the reader is made and closes it when the reader goes, so each
    // read function below sees only its own group's keys and leaves the file at its top level for
    // the next one. Copying is deleted so that a group is never closed twice.
    TGroupReader(QSettings& File, const char* Group, std::vector<std::string>& Problems)
        : FFile(File), FGroup(Group), FProblems(Problems)
    {
        FFile.beginGroup(Group);
    }
    ~TGroupReader() { FFile.endGroup(); }
    TGroupReader(const TGroupReader&) = delete;
    TGroupReader& operator=(const TGroupReader&) = delete;

    // The value as written, none when the key is missing. A value with a comma comes from
    // QSettings as a list: it is joined again, so the problem shows what the file says.
    std::optional<QString> Text(const char* Key) const
    {
        // A missing key gives none and no problem, so the caller keeps its default; a key that is
        // present but empty gives an empty text.
        if (!FFile.contains(Key))
            return std::nullopt;
        const QVariant value = FFile.value(Key);
        if (value.typeId() == QMetaType::QStringList)
            return value.toStringList().join(",");
        // Surrounding blanks are dropped, so " 0.3 " reads as "0.3".
        return value.toString().trimmed();
    }

    void Problem(const char* Key, const QString& Value, const std::string& Why) const
    {
        // Traced: [alarm] delay=20 passes ParseNumber, fails the range 0 to 10, and adds "[alarm]
        // delay=20: not a number of seconds from 0 to 10; ignored".
        FProblems.push_back("[" + FGroup + "] " + Key + "=" + Value.toStdString() + ": " + Why + "; ignored");
    }
    // For a problem that is not about a single key's value, such as a rich and lean pair in the
    // wrong order.
    void Problem(const std::string& Text) const { FProblems.push_back("[" + FGroup + "] " + Text); }

    // A number within From..To, or none (with a problem unless the key is missing).
    std::optional<double> Number(const char* Key, double From, double To, const std::string& Expected) const
    {
        const auto text = Text(Key);
        if (!text)
            return std::nullopt;
        // Both ends are included: with 0 to 10, "10" is taken and "10.01" is not. Text that does
        // not parse and a number out of range give the same message.
        if (const auto value = ParseNumber(*text); value && *value >= From && *value <= To)
            return value;
        Problem(Key, *text, "not " + Expected);
        return std::nullopt;
    }

    std::optional<bool> Flag(const char* Key) const
    {
        const auto text = Text(Key);
        if (!text)
            return std::nullopt;
        // Only these two words are taken, in any case: "TRUE" is taken, while "1" or "yes" is a
        // problem.
        const QString t = text->toLower();
        if (t == "true")
            return true;
        if (t == "false")
            return false;
        Problem(Key, *text, "not true or false");
        return std::nullopt;
    }

    // The C locale reads the file the same way whatever the user's locale. Group separators are
    // refused, so "1,000" is no number, and a result that is not finite is turned away.
    static std::optional<double> ParseNumber(const QString& Text)
    {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        bool ok = false;
        const double value = c.toDouble(Text, &ok);
        if (!ok || !std::isfinite(value))
            return std::nullopt;
        return value;
    }

private:
    QSettings& FFile;
    std::string FGroup;
    std::vector<std::string>& FProblems;
};

// Up to six significant digits with no trailing zeros: 14.7 gives "14.7", 0.3 gives "0.3", and 1
// gives "1".
QString NumberText(double Value)
{
    return QString::number(Value, 'g', 6);
}

// Channels count from 0 and groups from 1: channel 0 is [channel1].
std::string ChannelGroup(size_t Channel)
{
    return "channel" + std::to_string(Channel + 1);
}

void ReadDisplay(QSettings& File, TInstrumentSettings& S, std::vector<std::string>& Problems)
{
    const TGroupReader g(File, "display", Problems);
    bool afr = false;
    // An unknown unit is reported and leaves S.Unit as it was.
    if (const auto unit = g.Text("unit")) {
        if (unit->compare("afr", Qt::CaseInsensitive) == 0)
            afr = true;
        else if (unit->compare("lambda", Qt::CaseInsensitive) != 0)
            g.Problem("unit", *unit, "lambda or afr");
    }
    // The stoich is read and checked whatever the unit, so a bad one is named even in a lambda
    // file. A missing or unusable stoich gives an AFR unit of 14.7.
    const double stoich = g.Number("stoich", kMinStoich, kMaxStoich, "a ratio from 1 to 30").value_or(kDefaultStoich);
    if (afr)
        S.Unit = TValueUnit::Afr(stoich);
    if (const auto hold = g.Flag("peak_hold"))
        S.PeakHold = *hold;
    // After parsing, the value must equal one of the choices exactly. "0.30" parses to 0.3 and is
    // taken, while "0.5" is a problem and the smoothing stays 0.
    if (const auto text = g.Text("smoothing")) {
        const auto value = TGroupReader::ParseNumber(*text);
        const auto* choice = value ? std::find(kSmoothingChoices.begin(), kSmoothingChoices.end(), *value)
                                   : kSmoothingChoices.end();
        if (choice != kSmoothingChoices.end())
            S.Smoothing = *choice;
        else
            g.Problem("smoothing", *text, "0, 0.3 or 1 seconds");
    }
}

void ReadAlarm(QSettings& File, TInstrumentSettings& S, std::vector<std::string>& Problems)
{
    const TGroupReader g(File, "alarm", Problems);
    // Without a usable delay, S.AlarmDelay keeps its default of 0.3.
    if (const auto delay = g.Number("delay", 0, kMaxAlarmDelay, "a number of seconds from 0 to 10"))
        S.AlarmDelay = *delay;
    if (const auto sound = g.Flag("sound"))
        S.Sound = *sound;
}

void ReadChannel(QSettings& File, size_t Channel, TInstrumentSettings& S, std::vector<std::string>& Problems)
{
    const std::string group = ChannelGroup(Channel);
    const TGroupReader g(File, group.c_str(), Problems);
    TInstrumentSettings::TLimits limits;
    // Rich and lean go through the same steps, each written through a pointer into limits.
    for (const auto& [key, limit] : {std::pair{"rich", &limits.Rich}, std::pair{"lean", &limits.Lean}}) {
        const auto text = g.Text(key);
        // An empty value means no limit and raises no problem, which is how WriteInstruments
        // writes an unset limit. An unusable value also leaves that limit unset, but Number
        // reports it.
        if (text && !text->isEmpty())  // empty: no limit
            *limit = g.Number(key, kMinLimit, kMaxLimit, "a lambda from 0.1 to 10");
    }
    // The order is checked only when both limits are set, and equal limits count as wrong. rich=1
    // and lean=1 give "[channel2] rich=1 is not below lean=1: both ignored".
    if (limits.Rich && limits.Lean && *limits.Rich >= *limits.Lean) {
        g.Problem("rich=" + NumberText(*limits.Rich).toStdString() + " is not below lean=" +
                  NumberText(*limits.Lean).toStdString() + ": both ignored");
        limits = {};
    }
    // Each channel is read and checked on its own, so a bad channel leaves the others as the file
    // has them.
    S.Channels[Channel] = limits;
}

}  // namespace

TInstrumentsRead ReadInstruments(const QString& Path)
{
    TInstrumentsRead read;
    // A missing file is not a problem: the defaults stand and Problems stays empty.
    if (!QFileInfo::exists(Path))
        return read;
    QSettings file(Path, QSettings::IniFormat);
    // When the file cannot be read, no group is read at all, and the single problem line says so.
    if (file.status() != QSettings::NoError) {
        read.Problems.push_back("the file cannot be read; every setting is at its default");
        return read;
    }
    ReadDisplay(file, read.Settings, read.Problems);
    ReadAlarm(file, read.Settings, read.Problems);
    // One pass per entry of Channels, from [channel1] to [channel4].
    for (size_t i = 0; i < read.Settings.Channels.size(); ++i)
        ReadChannel(file, i, read.Settings, read.Problems);
    return read;
}

void WriteInstruments(const TInstrumentSettings& S, const QString& Path)
{
    // Only the keys set below are written, so the file's other groups and keys stay as they were.
    QSettings file(Path, QSettings::IniFormat);
    file.beginGroup("display");
    file.setValue("unit", S.Unit.IsAfr() ? "afr" : "lambda");
    if (S.Unit.IsAfr())
        file.setValue("stoich", NumberText(S.Unit.Factor()));
    file.setValue("peak_hold", S.PeakHold ? "true" : "false");
    file.setValue("smoothing", NumberText(S.Smoothing));
    file.endGroup();
    file.beginGroup("alarm");
    file.setValue("delay", NumberText(S.AlarmDelay));
    file.setValue("sound", S.Sound ? "true" : "false");
    file.endGroup();
    for (size_t i = 0; i < S.Channels.size(); ++i) {
        file.beginGroup(QString::fromStdString(ChannelGroup(i)));
        const auto& limits = S.Channels[i];
        // No limit is written as an empty string, which ReadChannel reads back as no limit.
        file.setValue("rich", limits.Rich ? NumberText(*limits.Rich) : QString());
        file.setValue("lean", limits.Lean ? NumberText(*limits.Lean) : QString());
        file.endGroup();
    }
    // Syncing now makes status() tell how this write went, so a failure can be thrown here rather
    // than go unseen when the file object is destroyed.
    file.sync();
    if (file.status() != QSettings::NoError)
        throw EInOutError("The instruments' settings could not be saved to " + Path.toStdString() +
                          (file.status() == QSettings::FormatError ? ": the file is not an INI file."
                                                                   : ": the file cannot be written."));
}

std::string InstrumentProblemsMessage(const QString& Path, const std::vector<std::string>& Problems)
{
    std::string message = "Some of the instruments' settings in " + Path.toStdString() +
                          " cannot be used; the others apply:";
    // Each problem goes on a line of its own under the heading.
    for (const std::string& problem : Problems)
        message += "\n" + problem;
    return message;
}
