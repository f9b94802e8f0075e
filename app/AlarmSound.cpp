// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/AlarmSound.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// The rate asked of the output first; when the device does not support it, Play takes the device's
// preferred rate, and the tone is built at that rate instead.
constexpr int kSampleRate = 22050;
constexpr double kPitch = 880;
constexpr double kToneSeconds = 0.25;
constexpr double kFadeSeconds = 0.01;
constexpr double kLoudness = 0.4;  // of full scale

}  // namespace

bool AlarmToneAvailable()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

std::vector<std::int16_t> AlarmTonePeriod(int sampleRate)
{
    // At 22050 Hz the tone is 5512 samples (5512.5, truncated). The vector holds twice that, so
    // its second half stays zero and gives the quarter second of silence.
    const auto tone = static_cast<size_t>(kToneSeconds * sampleRate);
    const double fade = kFadeSeconds * sampleRate;
    std::vector<std::int16_t> samples(2 * tone, 0);
    for (size_t i = 0; i < tone; ++i) {
        const double t = static_cast<double>(i);
        // The envelope is a linear ramp over `fade` samples (220.5 at 22050 Hz) at each end,
        // capped at 1 in between. It is 0 at i = 0, and 1/fade at the last sample.
        const double envelope = std::min({1.0, t / fade, static_cast<double>(tone - i) / fade});
        const double wave = std::sin(2 * std::numbers::pi * kPitch * t / sampleRate);
        // The peak is 0.4 × 32767, about 13107, well inside the int16 range.
        samples[i] = static_cast<std::int16_t>(std::lround(wave * envelope * kLoudness * 32767));
    }
    return samples;
}

qint64 TAlarmTone::TLoop::readData(char* data, qint64 maxSize)
{
    // With no bytes, the modulo below would divide by zero and the loop would never advance.
    if (FBytes.empty())
        return 0;
    qint64 done = 0;
    while (done < maxSize) {
        // Each pass copies up to the end of the buffer, then wraps the position to 0. The read
        // always fills all of maxSize, so the sink never sees an end of data.
        const size_t n = std::min(static_cast<size_t>(maxSize - done), FBytes.size() - FPosition);
        std::memcpy(data + done, FBytes.data() + FPosition, n);
        done += static_cast<qint64>(n);
        FPosition = (FPosition + n) % FBytes.size();
    }
    return done;
}

TAlarmTone::TAlarmTone() = default;

TAlarmTone::~TAlarmTone()
{
    Stop();
}

bool TAlarmTone::Playing() const
{
    return FSink && FSink->state() == QAudio::ActiveState;
}

void TAlarmTone::Play()
{
    if (Playing())
        return;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;  // no sound output: the alarm is shown only
    QAudioFormat format;
    format.setSampleRate(kSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        format = device.preferredFormat();
    // Only Int16 and Float are written below; with any other preferred format Play returns and no
    // tone plays.
    if (format.sampleFormat() != QAudioFormat::Int16 && format.sampleFormat() != QAudioFormat::Float)
        return;
    // The period in the output's rate, on each of its channels.
    const std::vector<std::int16_t> period = AlarmTonePeriod(format.sampleRate());
    const auto channels = static_cast<size_t>(std::max(1, format.channelCount()));
    std::vector<char> bytes(period.size() * channels * static_cast<size_t>(format.bytesPerSample()));
    char* out = bytes.data();
    for (const std::int16_t sample : period) {
        for (size_t c = 0; c < channels; ++c) {
            if (format.sampleFormat() == QAudioFormat::Int16) {
                std::memcpy(out, &sample, sizeof sample);
                out += sizeof sample;
            } else {
                // Dividing by 32768 maps the int16 range onto [-1, 1), the range of float audio
                // samples.
                const float value = static_cast<float>(sample) / 32768.0f;
                std::memcpy(out, &value, sizeof value);
                out += sizeof value;
            }
        }
    }
    // A sink that exists but is no longer active is dropped here, before the new loop replaces the
    // one it reads.
    Stop();
    FLoop = std::make_unique<TLoop>(std::move(bytes));
    FLoop->open(QIODevice::ReadOnly);
    FSink = std::make_unique<QAudioSink>(device, format);
    FSink->start(FLoop.get());
}

void TAlarmTone::Stop()
{
    // The sink stops and goes before the loop, because it reads from the loop until stopped.
    if (FSink)
        FSink->stop();
    FSink.reset();
    FLoop.reset();
}
