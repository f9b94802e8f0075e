// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIODevice>

#include <cstdint>
#include <memory>
#include <vector>

class QAudioSink;

// Where the alarm tone goes. The main window asks it to play when an alarm starts and to
// stop when no alarm wants the tone any more; tests put their own in its place.
class IAlarmSound {
public:
    virtual ~IAlarmSound() = default;
    // Starts the tone, or lets it go on.
    virtual void Play() = 0;
    virtual void Stop() = 0;
};

// Whether the desktop has a sound output for the alarm tone; without one alarms are shown
// only.
bool AlarmToneAvailable();

// One period of the alarm tone as 16-bit mono samples at sampleRate: a quarter second of
// 880 Hz, faded in and out so that it does not click, then a quarter second of silence.
std::vector<std::int16_t> AlarmTonePeriod(int sampleRate);

// The alarm tone on the desktop's default sound output, made by the program. Without a
// sound output it does nothing.
class TAlarmTone : public IAlarmSound {
public:
    TAlarmTone();
    ~TAlarmTone() override;
    void Play() override;
    void Stop() override;
    bool Playing() const;

private:
    // The period over and over, for as long as the sink reads.
    class TLoop : public QIODevice {
    public:
        explicit TLoop(std::vector<char> bytes) : FBytes(std::move(bytes)) {}
        qint64 bytesAvailable() const override { return static_cast<qint64>(FBytes.size()) + QIODevice::bytesAvailable(); }
        bool isSequential() const override { return true; }

    protected:
        qint64 readData(char* data, qint64 maxSize) override;
        qint64 writeData(const char*, qint64) override { return -1; }

    private:
        std::vector<char> FBytes;
        size_t FPosition = 0;
    };

    std::unique_ptr<QAudioSink> FSink;
    std::unique_ptr<TLoop> FLoop;
};
