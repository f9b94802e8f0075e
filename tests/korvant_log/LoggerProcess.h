// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// korvant-log run as a user runs it, for the suites that drive the executable.
#include <gtest/gtest.h>

#include <signal.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

inline constexpr int kTimeoutMs = 30000;

inline std::string ReadFile(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("(unreadable)");
}

inline void WriteFile(const std::string& path, const std::string& text)
{
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
}

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// One run of korvant-log. The C locale pins the time format; the rest of the environment
// (the config home of the test) is inherited.
class LoggerProcess {
public:
    struct Result {
        int ExitCode = -1;
        std::string Out, Err;
    };

    // reader: a process that reads its standard output instead of the test.
    explicit LoggerProcess(const std::vector<std::string>& args, std::function<void()> childSetup = {},
                           QProcess* reader = nullptr)
    {
        QStringList arguments;
        for (const std::string& a : args)
            arguments << QString::fromStdString(a);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LC_ALL", "C");
        environment.insert("LANG", "C");
        FProcess.setProcessEnvironment(environment);
        if (childSetup)
            FProcess.setChildProcessModifier(childSetup);
        if (reader)
            FProcess.setStandardOutputProcess(reader);
        FProcess.start(KORVANT_LOG_PATH, arguments);
        FStarted = FProcess.waitForStarted(kTimeoutMs);
    }

    ~LoggerProcess()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(kTimeoutMs);
        }
    }

    bool Started() const { return FStarted; }

    // Reads standard output until it holds a line for which done is true.
    bool WaitForStatus(const std::function<bool(const std::string& line)>& done)
    {
        const QDeadlineTimer deadline(kTimeoutMs);
        for (;;) {
            FOut += FProcess.readAllStandardOutput().toStdString();
            size_t start = 0;
            for (size_t end; (end = FOut.find('\n', start)) != std::string::npos; start = end + 1) {
                if (done(FOut.substr(start, end - start)))
                    return true;
            }
            if (deadline.hasExpired() || FProcess.state() == QProcess::NotRunning)
                return false;
            FProcess.waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 1000)));
        }
    }

    void Signal(int signal) const { ::kill(static_cast<pid_t>(FProcess.processId()), signal); }
    // Reads standard error until it holds part; what it holds then.
    std::string WaitForMessage(const std::string& part)
    {
        const QDeadlineTimer deadline(kTimeoutMs);
        FProcess.setReadChannel(QProcess::StandardError);
        for (;;) {
            FErr += FProcess.readAllStandardError().toStdString();
            if (FErr.find(part) != std::string::npos || deadline.hasExpired() ||
                FProcess.state() == QProcess::NotRunning)
                return FErr;
            FProcess.waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 1000)));
        }
    }

    Result Finish(int timeoutMs = kTimeoutMs)
    {
        Result result;
        if (!FProcess.waitForFinished(timeoutMs)) {
            result.Err = "(still running)";
            return result;
        }
        result.ExitCode = FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
        result.Out = FOut + FProcess.readAllStandardOutput().toStdString();
        result.Err = FErr + FProcess.readAllStandardError().toStdString();
        return result;
    }

private:
    QProcess FProcess;
    bool FStarted = false;
    std::string FOut, FErr;
};

inline LoggerProcess::Result RunLogger(const std::vector<std::string>& args)
{
    LoggerProcess process(args);
    EXPECT_TRUE(process.Started());
    return process.Finish();
}

// The number of lines a status line reports, or -1.
inline int StatusLines(const std::string& line)
{
    static const QRegularExpression pattern(" (\\d+) lines?$");
    const auto match = pattern.match(QString::fromStdString(line));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}
