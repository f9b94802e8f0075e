// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QApplication>
#include <gtest/gtest.h>

#include "tests/wayland/WaylandSuite.h"

WestonSession& Compositor()
{
    static WestonSession session;
    return session;
}

// Test entry: a compositor of this process's own, then the application on the wayland
// platform; on the offscreen one, where no compositor starts, for the tests to skip.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    const WestonSession& weston = Compositor();
    if (weston.Running()) {
        qputenv("XDG_RUNTIME_DIR", weston.RuntimeDir().toLocal8Bit());
        qputenv("WAYLAND_DISPLAY", weston.SocketName().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "wayland");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
