// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/support/EndlessFifo.h"

#include <sys/prctl.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

EndlessFifo::EndlessFifo(const std::string& path, const std::string& head, const std::string& line) : FPath(path)
{
    if (::mkfifo(path.c_str(), 0644) != 0)
        throw std::runtime_error("mkfifo " + path + ": " + std::strerror(errno));
    // The shell opens the pipe for writing, which waits for a reader. Should the test die
    // (a watchdog ending a reader that never stops), the writer dies with it, and so the
    // pipe ends for a reader in another process.
    FWriter.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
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
