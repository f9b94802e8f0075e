// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <signal.h>

#include <iostream>
#include <string_view>
#include <vector>

#include "app/Application.h"
#include "app/CommandLine.h"

int main(int argc, char** argv)
{
    // A reader that goes away is an error of that write, never the end of the program.
    signal(SIGPIPE, SIG_IGN);
    // Before the application object, which would need a display.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (const auto exitCode = AnswerInfoOptions(args, std::cout))
        return *exitCode;
    return RunKorvant(argc, argv);
}
