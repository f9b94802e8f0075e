// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1NC.h"
#include "tests/faults/ProgramRig.h"

// Waits for done with the event loop running, as between the window timer's ticks.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    return QTest::qWaitFor(done, static_cast<int>(timeout.count()));
}

// A test of the whole program with its port open and its log running, ticked by the test
// itself instead of the window's timer.
class ProgramRigTest : public testing::Test {
protected:
    void Start(const std::vector<std::string>& simArguments)
    {
        rig = std::make_unique<ProgramRig>(simArguments);
        Form().Timer2->stop();  // the test ticks
        ASSERT_TRUE(rig->OpenPort()) << Messages();
        rig->StartLog();
        ASSERT_TRUE(Form().Log().Logging()) << Messages();
    }

    TForm1& Form() { return rig->Form(); }
    SimProcess& Sim() { return rig->Sim(); }

    // The messages the program would have shown, a line each.
    std::string Messages() const
    {
        std::string all;
        for (const std::string& m : rig->Messages())
            all += m + "\n";
        return all;
    }

    std::unique_ptr<ProgramRig> rig;
    long long requests = 0;  // live requests the test has ticked out
};
