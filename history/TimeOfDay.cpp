// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "history/TimeOfDay.h"

#include <QHash>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <array>
#include <string>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// What a time's text may hold besides digits and other scripts' words: separators, words
// such as "kl." or "h", and the brackets that some locales' formats leave; anything else
// (control bytes, "?") is damage.
bool MayAccompanyDigits(char c)
{
    return static_cast<unsigned char>(c) >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ' ' ||
           c == ':' || c == '.' || c == ',' || c == '-' || c == '\'' || c == '[' || c == ']' || c == '(' || c == ')';
}

// A marker as it is compared: case folded, without spaces, dots and commas, so that
// "P. M." is "pm".
QString Normalised(const QString& marker)
{
    QString text = marker.toCaseFolded();
    text.removeIf([](QChar c) { return c.isSpace() || c == u'.' || c == u','; });
    return text;
}

// Every locale's morning and afternoon markers: true for the afternoon. A text that means
// the morning somewhere and the afternoon elsewhere is left out.
const QHash<QString, bool>& Markers()
{
    static const QHash<QString, bool> markers = [] {
        QHash<QString, bool> found;
        QHash<QString, bool> ambiguous;
        const auto add = [&](const QString& text, bool afternoon) {
            const QString key = Normalised(text);
            if (key.isEmpty() || ambiguous.contains(key))
                return;
            if (const auto it = found.constFind(key); it != found.constEnd() && *it != afternoon) {
                found.remove(key);
                ambiguous.insert(key, true);
                return;
            }
            found.insert(key, afternoon);
        };
        add(QStringLiteral("AM"), false);
        add(QStringLiteral("PM"), true);
        for (const QLocale& locale :
             QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
            add(locale.amText(), false);
            add(locale.pmText(), true);
        }
        return found;
    }();
    return markers;
}

// A character that may stand in the words around a time that are no marker.
bool MayAccompanyDigits(QChar c)
{
    return c.unicode() >= 0x80 || MayAccompanyDigits(static_cast<char>(c.unicode()));
}

// The words before or after the time: what no time's text holds, other words such as
// "kl.", or a morning or afternoon marker (the whole text or one of its words). A marker is
// taken as it is, whatever it holds ("दपेहरा/संजा"), and any Unicode space parts the words.
enum class TWords { Damaged, Plain, Morning, Afternoon };

TWords WordsAround(std::string_view text)
{
    const auto marker = [](const QString& words) -> std::optional<TWords> {
        const auto& markers = Markers();
        if (const auto it = markers.constFind(Normalised(words)); it != markers.constEnd())
            return *it ? TWords::Afternoon : TWords::Morning;
        return std::nullopt;
    };
    if (text == "AM" || text == "am")
        return TWords::Morning;
    if (text == "PM" || text == "pm")
        return TWords::Afternoon;
    const QString whole = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (const auto found = marker(whole))
        return *found;
    std::optional<TWords> found;
    QString word;
    const auto take = [&] {
        if (word.isEmpty())
            return true;
        const auto wordMarker = marker(word);
        const bool plain = std::all_of(word.cbegin(), word.cend(), [](QChar c) { return MayAccompanyDigits(c); });
        word.clear();
        if (wordMarker && !found)
            found = wordMarker;
        return wordMarker || plain;
    };
    for (const QChar c : whole) {
        if (!c.isSpace()) {
            word += c;
        } else if (!take()) {
            return TWords::Damaged;
        }
    }
    if (!take())
        return TWords::Damaged;
    return found.value_or(TWords::Plain);
}

// The text with every decimal digit of any script as an ASCII digit.
std::string WithAsciiDigits(std::string_view text)
{
    const QList<uint> characters = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUcs4();
    QString mapped;
    for (const uint c : characters) {
        const int digit = QChar::digitValue(static_cast<char32_t>(c));
        if (digit >= 0 && QChar::category(static_cast<char32_t>(c)) == QChar::Number_DecimalDigit)
            mapped += QChar(u'0' + digit);
        else
            mapped += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
    }
    return mapped.toStdString();
}

std::optional<int> ParseAsciiDigits(std::string_view text)
{
    // The hours, minutes and seconds are the three runs of digits, at most two long.
    std::array<int, 3> numbers{};
    std::array<size_t, 3> starts{};
    size_t runs = 0;
    size_t end = 0;
    for (size_t i = 0; i < text.size();) {
        if (!IsDigit(text[i])) {
            ++i;
            continue;
        }
        if (runs == 3)
            return std::nullopt;
        size_t j = i;
        int value = 0;
        while (j < text.size() && IsDigit(text[j]))
            value = value * 10 + (text[j++] - '0');
        if (j - i > 2)
            return std::nullopt;
        starts[runs] = i;
        numbers[runs++] = value;
        end = i = j;
    }
    if (runs != 3)
        return std::nullopt;
    // Between the numbers only separators and words; the words around them are read below.
    if (!std::all_of(text.begin() + static_cast<std::ptrdiff_t>(starts[0]), text.begin() + static_cast<std::ptrdiff_t>(end),
                     [](char c) { return IsDigit(c) || MayAccompanyDigits(c); }))
        return std::nullopt;
    auto [hour, minute, second] = numbers;
    if (minute > 59 || second > 59)
        return std::nullopt;
    const TWords before = WordsAround(text.substr(0, starts[0]));
    const TWords after = WordsAround(text.substr(end));
    if (before == TWords::Damaged || after == TWords::Damaged)
        return std::nullopt;
    const auto markerIn = [](TWords words) -> std::optional<bool> {
        if (words == TWords::Plain)
            return std::nullopt;
        return words == TWords::Afternoon;
    };
    const auto markerBefore = markerIn(before);
    const auto markerAfter = markerIn(after);
    if (markerBefore && markerAfter)
        return std::nullopt;
    if (const auto afternoon = markerBefore ? markerBefore : markerAfter) {
        // Twelve-hour clocks count 12, 1, ..., 11 or 0, 1, ..., 11.
        if (hour > 12)
            return std::nullopt;
        hour = hour % 12 + (*afternoon ? 12 : 0);
    } else if (hour > 23) {
        return std::nullopt;
    }
    return (hour * 60 + minute) * 60 + second;
}

}  // namespace

std::optional<int> ParseTimeOfDay(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return ParseAsciiDigits(WithAsciiDigits(text));
    }
    return ParseAsciiDigits(text);
}
