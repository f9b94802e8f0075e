// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/InstrumentSettings.h"

// Keeps the instruments' settings in the program's settings file, written on a thread of
// its own, so that a home folder on a medium that stops answering never holds up the
// window. The newest settings win: those handed over while a write is under way are
// written after it, older ones still waiting are dropped. A failed write reaches OnFailure
// on the user-interface thread.
//
// Write, WaitUntilWritten, OnFailure and the destructor belong to the user-interface
// thread; the writing thread shares only the state behind FShared, under its mutex.
class TInstrumentsWriter {
public:
    explicit TInstrumentsWriter(const QString& Path);
    // Waits a few seconds for what is still to be written; a medium that has not answered
    // by then is left to the thread, which keeps what it uses alive.
    ~TInstrumentsWriter();
    TInstrumentsWriter(const TInstrumentsWriter&) = delete;
    TInstrumentsWriter& operator=(const TInstrumentsWriter&) = delete;

    void Write(const TInstrumentSettings& Settings);
    // Whether everything handed over has been written, or has failed, within Timeout.
    bool WaitUntilWritten(std::chrono::milliseconds Timeout);

    std::function<void(const std::string& Message)> OnFailure;

private:
    struct Shared;
    std::unique_ptr<QObject> FContext;  // queued failure reports die with the writer
    std::shared_ptr<Shared> FShared;
    std::thread FThread;  // last: it starts once everything above exists
};
