// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/korvant-log/Options.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace korvantlog {

namespace {

// Ten years: far beyond any drive, small enough for millisecond arithmetic.
constexpr double kMaxDurationSeconds = 10.0 * 366 * 24 * 3600;

// std::from_chars in fixed format reads plain decimals such as "600" or "0.5". "3s" stops at the
// 's', so ptr != end and the text is rejected; "+3" and "1e3" do not parse at all.
double ParseDuration(std::string_view text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    // isfinite rejects the "inf" and "nan" that from_chars accepts; the upper limit is 10 × 366 ×
    // 24 × 3600 = 316,224,000 seconds.
    if (text.empty() || ec != std::errc{} || ptr != end || !std::isfinite(value) || value <= 0 ||
        value > kMaxDurationSeconds) {
        throw std::invalid_argument("--duration needs a number of seconds above 0, e.g. 3 or 0.5 (got \"" +
                                    std::string(text) + "\")");
    }
    return value;
}

}  // namespace

// Each argument is either "--name=value" or a name followed by its value in the next argument. A
// repeated value option or a repeated --reconnect throws, as do an unknown name and a missing
// value; the first error ends the parse.
Options ParseOptions(std::span<const std::string> args)
{
    Options options;
    bool havePort = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // Only arguments starting with "--" are split at the first '=': "--port=COM9" gives
        // "--port" and "COM9", and "--out=" gives an empty value that is rejected below. "-p=COM9"
        // keeps its name whole and so becomes an unknown option.
        if (const auto equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        // --help and --version only set their flag; giving them more than once is allowed, but
        // "--help=x" is not.
        const bool help = name == "-h" || name == "--help";
        if (help || name == "--version") {
            if (value)
                throw std::invalid_argument(name + " takes no value");
            (help ? options.Help : options.Version) = true;
            continue;
        }
        if (name == "--reconnect") {
            if (value)
                throw std::invalid_argument("--reconnect takes no value");
            if (options.Reconnect)
                throw std::invalid_argument("--reconnect given twice");
            options.Reconnect = true;
            continue;
        }
        const bool port = name == "-p" || name == "--port";
        const bool out = name == "-o" || name == "--out";
        const bool duration = name == "-d" || name == "--duration";
        if (!port && !out && !duration) {
            // A name that starts with '-', "-" alone included, counts as an unknown option;
            // anything else is a stray argument.
            throw std::invalid_argument(name.starts_with("-") ? "unknown option " + name
                                                               : "unexpected argument \"" + name + "\"");
        }
        // The next argument is taken as the value whatever it looks like: "--out -" means standard
        // output, and "--port --out" takes "--out" as the port name.
        if (!value) {
            if (i + 1 >= args.size())
                throw std::invalid_argument(name + " needs a value");
            value = args[++i];
        }
        if (port) {
            // Port is a plain string, so a separate flag records that it was given; Out and
            // DurationSeconds are optionals, and their presence marks a repeat.
            if (havePort)
                throw std::invalid_argument("--port given twice");
            if (value->empty())
                throw std::invalid_argument("--port needs a port name such as COM9 or a path such as /dev/ttyUSB0");
            havePort = true;
            options.Port = *value;
        } else if (out) {
            if (options.Out)
                throw std::invalid_argument("--out given twice");
            if (value->empty())
                throw std::invalid_argument("--out needs a file name, or - for standard output");
            options.Out = *value;
        } else {
            if (options.DurationSeconds)
                throw std::invalid_argument("--duration given twice");
            options.DurationSeconds = ParseDuration(*value);
        }
    }
    // Help and Version waive only the port requirement; an error earlier in the loop has already
    // thrown, even when --help is present.
    if (!options.Help && !options.Version && !havePort)
        throw std::invalid_argument("--port is missing, e.g. --port COM9 or --port /dev/ttyUSB0");
    return options;
}

// Each '%' is doubled and every other character is copied as it is: "a%b" becomes "a%%b".
std::string DeviceNameTemplate(std::string_view port)
{
    std::string name;
    for (const char c : port) {
        name += c;
        if (c == '%')
            name += '%';
    }
    return name;
}

std::string_view HelpText()
{
    return R"(Usage: korvant-log --port PORT [--out FILE.csv] [--duration SECONDS] [--reconnect]
Logs the KORVANT controller's four lambda channels without a window: ten times a second
it asks the controller for a reading, exactly as the program's main window does, and
writes every valid reading to a CSV file in the program's format. Once a second it prints
a status line: the time, the four lambda values, the supply voltage, whether data
arrives (online/offline), the sensors' warm-up state, the lines waiting for a medium
that does not answer, if any, and the lines in the file.

Options:
  -p, --port PORT          COM9 and the like, found as the program finds them (a link
                           in $XDG_CONFIG_HOME/korvant/ports/ (~/.config/korvant/ports/
                           when it is not set), then COM1-32 = /dev/ttyS0-31,
                           COM33-64 = /dev/ttyUSB0-31, COM65-96 = /dev/ttyACM0-31), or
                           a device path such as /dev/ttyUSB0
  -o, --out FILE.csv       write the log there; an existing file is replaced. The file
                           is created only once the port is open; every line is in it
                           at once, and on its medium within a second. It must be a
                           regular file: a pipe, a device or a socket is refused.
                           While the medium does not answer, lines wait in memory
                           (about two hours of them; beyond that the oldest go).
                           "-" writes the log to standard output (status lines then
                           go to standard error); it ends when its reader goes
  -d, --duration SECONDS   stop after that long (e.g. 600 or 0.5); without it the
                           logger runs until Ctrl-C or SIGTERM. It counts wall time,
                           a wait for a device that went away included
      --reconnect          when the device goes away (a USB adapter reset by ignition
                           noise, a network bridge restarted), wait for it and go on
                           logging into the same file once it is back: the same link
                           in the port directory, the same /dev/serial/by-id name, or
                           the same path. One line on standard error tells each loss
                           and each return, with the time; the gap stays a gap in the
                           log. Not the default: without it a lost device ends the run
                           with exit code 1 at once, which is what scripts and service
                           managers that restart the logger look for
  -h, --help               show this text
      --version            show the name and version

A value may also follow an equals sign: --port=COM9.
Ctrl-C and SIGTERM stop it within a second, with every line in the file whole; lines
that still wait for a medium that does not answer are counted, not written.

Exit codes:
  0  stopped by the duration, Ctrl-C or SIGTERM
  1  the port could not be opened (not found, busy, no permission) or stopped working
     (with --reconnect, only when it could not be opened at the start)
  2  a bad command line
  3  the log file could not be created or written (a full disk, a removed medium, a
     file that is no regular file)
  4  stopped while lines still waited for a medium that did not answer; the count of
     those lines is printed
)";
}

}  // namespace korvantlog
