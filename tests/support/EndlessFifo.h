// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QProcess>

#include <string>

// A named pipe fed by a program: once a reader opens it, `head` and then `line` over and
// over, as fast as the reader takes them, for as long as the reader reads. Until then the
// program waits for a reader. The destructor kills the program and reaps it; the program
// also dies with the test process.
class EndlessFifo {
public:
    EndlessFifo(const std::string& path, const std::string& head, const std::string& line);
    ~EndlessFifo();
    EndlessFifo(const EndlessFifo&) = delete;
    EndlessFifo& operator=(const EndlessFifo&) = delete;

    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
    QProcess FWriter;
};
