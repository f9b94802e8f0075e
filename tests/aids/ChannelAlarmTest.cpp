// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A channel's alarm over sequences of readings, and the zones of a meter's ring.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/ChannelAlarm.h"
#include "app/MeterZones.h"

namespace {

// One step: a reading at a time, or the end of readings (no value); then whether the alarm
// is on.
struct Step {
    // An empty value makes the step call NoReadings() instead of Reading(), so the same list can
    // mix readings with the end of readings.
    std::optional<double> lambda;
    // Compared only against the case's delay, in the same units: in LeanForTheDelay the reading
    // first lies beyond the lean limit at 0.1, so at 0.35 only 0.25 has passed and the alarm is
    // still off, while at 0.45 the 0.35 passed is past 0.3 and it is on.
    double time;
    // The expected Active() after this step; the loop also derives from it which change the step
    // must report.
    bool active;
};

// column: name, rich limit, lean limit, delay, steps
struct AlarmCase {
    const char* name;
    // An empty limit turns that side off. The cases show the rich side fires strictly below its
    // limit (0.8 fires, 0.85 does not) and the lean side strictly above its own (1.11 fires, 1.10
    // does not).
    std::optional<double> rich;
    std::optional<double> lean;
    double delay;
    std::vector<Step> steps;
};

// Lets gtest print the case's name instead of a byte dump when it reports a failing parameter.
void PrintTo(const AlarmCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChannelAlarmTest : public testing::TestWithParam<AlarmCase> {};

TEST_P(ChannelAlarmTest, StartsOnlyAfterTheDelayBeyondALimitAndEndsInsideOrWithoutReadings)
{
    const AlarmCase& c = GetParam();
    TChannelAlarm alarm;
    alarm.SetLimits(c.rich, c.lean, c.delay);
    // Starts false because a newly constructed alarm is off, so step 0 is judged against "off".
    bool was = false;
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        const TChannelAlarm::TChange change = s.lambda ? alarm.Reading(*s.lambda, s.time) : alarm.NoReadings();
        EXPECT_EQ(alarm.Active(), s.active) << "step " << i;
        // Same state as before gives None, off to on gives Started, and on to off gives Ended.
        // Each transition must be reported exactly once, on the step where it happens.
        const TChannelAlarm::TChange expected = s.active == was ? TChannelAlarm::TChange::None
                                                : s.active       ? TChannelAlarm::TChange::Started
                                                                 : TChannelAlarm::TChange::Ended;
        EXPECT_EQ(change, expected) << "step " << i;
        was = s.active;
    }
}

// A short name so that the rows below stay readable where a limit or a reading is absent.
constexpr std::nullopt_t kNone = std::nullopt;

// The name generator uses each case's name, so every name must be unique and made of letters,
// digits and underscores only. In ShortCrossingsStartNothing the step at 0.25 goes back inside and
// the step at 0.55 sits exactly on the lean limit, which is not beyond it; each of these restarts
// the count, so no crossing lasts 0.3.
INSTANTIATE_TEST_SUITE_P(
    Alarm, ChannelAlarmTest,
    testing::Values(
        AlarmCase{"LeanForTheDelay", 0.85, 1.10, 0.3,
                  {{1.0, 0, false}, {1.2, 0.1, false}, {1.2, 0.2, false}, {1.2, 0.35, false}, {1.2, 0.45, true},
                   {1.2, 0.55, true}, {1.0, 0.65, false}}},
        AlarmCase{"ShortCrossingsStartNothing", 0.85, 1.10, 0.3,
                  {{1.2, 0, false}, {1.2, 0.2, false}, {1.0, 0.25, false}, {1.2, 0.3, false}, {1.2, 0.5, false},
                   {1.1, 0.55, false}, {1.2, 0.6, false}}},
        AlarmCase{"RichBelowItsLimit", 0.85, kNone, 0.3,
                  {{0.8, 0, false}, {0.8, 0.3, true}, {0.85, 0.4, false}, {5.0, 0.5, false}, {5.0, 1.5, false}}},
        AlarmCase{"FromRichToLeanIsOneCrossing", 0.85, 1.10, 0.3, {{0.8, 0, false}, {1.2, 0.2, false}, {1.2, 0.3, true}}},
        AlarmCase{"NoDelayStartsAtOnce", kNone, 1.10, 0, {{1.11, 5, true}, {1.10, 5.1, false}}},
        AlarmCase{"NoLimitsNoAlarm", kNone, kNone, 0, {{0.1, 0, false}, {9.0, 10, false}}},
        AlarmCase{"SilenceEndsTheAlarmAndTheCrossing", 0.85, 1.10, 0.3,
                  {{1.2, 0, false}, {1.2, 0.3, true}, {kNone, 0.4, false}, {1.2, 0.5, false}, {1.2, 0.7, false},
                   {1.2, 0.8, true}}},
        AlarmCase{"SilenceWhileCrossingRestartsTheDelay", 0.85, 1.10, 0.3,
                  {{1.2, 0, false}, {kNone, 0.1, false}, {1.2, 0.3, false}, {1.2, 0.6, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChannelAlarm, AcknowledgedAlarmGoesOnSilentlyAndTheNextOneSoundsAgain)
{
    TChannelAlarm alarm;
    alarm.SetLimits(0.85, 1.10, 0);
    // With nothing sounding, Acknowledge() returns false and changes nothing.
    EXPECT_FALSE(alarm.Acknowledge()) << "nothing to acknowledge";
    ASSERT_EQ(alarm.Reading(1.2, 0), TChannelAlarm::TChange::Started);
    EXPECT_TRUE(alarm.Sounding());
    EXPECT_TRUE(alarm.Acknowledge());
    EXPECT_FALSE(alarm.Acknowledge()) << "once";
    EXPECT_TRUE(alarm.Active());
    EXPECT_FALSE(alarm.Sounding());
    // A further reading beyond the limit keeps the same alarm, so it reports no change and stays
    // silent.
    EXPECT_EQ(alarm.Reading(1.3, 1), TChannelAlarm::TChange::None);
    EXPECT_FALSE(alarm.Sounding());
    EXPECT_EQ(alarm.Reading(1.0, 2), TChannelAlarm::TChange::Ended);
    // Going from lean straight past the rich limit, after one reading inside, ends one alarm and
    // starts a new one. A new alarm sounds even though the previous one was acknowledged.
    EXPECT_EQ(alarm.Reading(0.8, 3), TChannelAlarm::TChange::Started);
    EXPECT_TRUE(alarm.Sounding());
    // Setting limits again, even to the same values, clears the current alarm.
    alarm.SetLimits(0.85, 1.10, 0);
    EXPECT_FALSE(alarm.Active()) << "new limits judge afresh";
}

// column: rich and lean limit positions, the three sectors' ranges
struct ZoneCase {
    // Limit positions on the meter's scale, which the cases show runs from 0 to 1000. An empty
    // position leaves that zone without width.
    std::optional<int> rich, lean;
    // Start and end of the rich, good and lean sectors, in that order. Positions off the scale are
    // clamped, so -72 gives 0 and 1214 gives 1000. With crossed limits 700 and 600, the lean
    // sector starts at 700, not at 600, so the good sector is empty rather than negative.
    std::array<int, 3> from, to;
};

TEST(MeterZones, RichGoodAndLeanZonesMeetAtTheLimits)
{
    const ZoneCase cases[] = {
        {286, 643, {0, 286, 643}, {286, 643, 1000}},
        {std::nullopt, 643, {0, 0, 643}, {0, 643, 1000}},      // no rich zone
        {286, std::nullopt, {0, 286, 1000}, {286, 1000, 1000}},  // no lean zone
        {-72, 1214, {0, 0, 1000}, {0, 1000, 1000}},              // both limits off the scale
        {700, 600, {0, 700, 700}, {700, 700, 1000}},             // crossed limits: no good zone
    };
    for (const ZoneCase& c : cases) {
        const TSectorPlan plan = ZoneSectors(c.rich, c.lean);
        EXPECT_EQ(plan.From, c.from) << c.rich.value_or(-1) << " " << c.lean.value_or(-1);
        EXPECT_EQ(plan.To, c.to) << c.rich.value_or(-1) << " " << c.lean.value_or(-1);
        // The colours stay in the same order whatever the limits, so an empty sector keeps its
        // colour.
        EXPECT_EQ(plan.Colors, (std::array<TColor, 3>{kRichZoneColor, kGoodZoneColor, kLeanZoneColor}));
    }
}

}  // namespace
