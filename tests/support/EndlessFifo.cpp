// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/support/EndlessFifo.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

EndlessFifo::EndlessFifo(const std::string& path, const std::string& head, const std::string& line) : FPath(path)
{
    if (::mkfifo(path.c_str(), 0644) != 0)
        throw std::runtime_error("mkfifo " + path + ": " + std::strerror(errno));
    // The shell opens the pipe for writing, which waits for a reader.
    FWriter.start("sh", {"-c", R"({ printf '%s' "$1"; exec yes "$2"; } > "$0")", QString::fromStdString(path),
                         QString::fromStdString(head), QString::fromStdString(line)});
    if (!FWriter.waitForStarted())
        throw std::runtime_error("cannot start the writer of " + path);
}

EndlessFifo::~EndlessFifo()
{
    FWriter.kill();
    FWriter.waitForFinished();
}
