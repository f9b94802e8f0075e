// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// Where a written setting stands after it was read back from the controller.
struct TWriteCheck {
    enum TOutcome {
        wcChecking,      // written; the read-back is still to come
        wcConfirmed,     // the controller holds what was written
        wcNotConfirmed,  // it holds something else (Held), after a second write too
        wcNoAnswer,      // no read-back answered, after a second write too, or the port closed
        wcDropped,       // a configuration read started: it shows what the controller holds
    };
    std::uint8_t Address = 0;
    TOutcome Outcome = wcChecking;
    std::vector<std::uint8_t> Written;
    std::vector<std::uint8_t> Held;  // what the controller holds, when it answered
    bool Repeated = false;           // written a second time
};

// The configuration window's fields as the read sequence fills them, and the link's parts
// the sequence switches. Channels count from 1.
class IConfigFields {
public:
    virtual ~IConfigFields() = default;

    virtual void SetCalibration(int channel, double value) = 0;
    virtual void SetSerialNumber(int channel, const QString& text) = 0;
    virtual void SetCanAddress(double value) = 0;
    virtual void SetSlaveCanAddress(double value) = 0;
    virtual void SetVersionCaption(const QString& text) = 0;
    // A written setting's read-back moved on.
    virtual void ShowWriteCheck(const TWriteCheck& check) = 0;
};

class IConfigHost {
public:
    virtual ~IConfigHost() = default;

    // The mode switch: checked means live polling.
    virtual void SetOnlineButtonChecked(bool checked) = 0;
    // "LAMBDA DATA ONLINE"
    virtual void SetOnlineLed(bool checked) = 0;
    // Timer1, the 100 ms timer of the sequence.
    virtual void SetTimer1Enabled(bool enabled) = 0;
    // Bytes that have arrived but whose delivery has not run yet are taken in now, into the
    // buffer the receive path points at.
    virtual void TakeInWaiting() = 0;
    // The read starts: read-backs of written settings still to come are dropped.
    virtual void ConfigReadStarts() = 0;
};
