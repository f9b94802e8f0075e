// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The names the program gives Qt: the desktop file it names is the one the package installs,
// so that a Wayland compositor, which knows a window only by that name, shows its icon.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>

#include "app/Application.h"

namespace {

// Puts the test program's own names back.
class SavedNames {
public:
    ~SavedNames()
    {
        QApplication::setApplicationName(FName);
        QApplication::setApplicationDisplayName(FDisplayName);
        QGuiApplication::setDesktopFileName(FDesktopFileName);
    }

private:
    QString FName = QApplication::applicationName();
    QString FDisplayName = QApplication::applicationDisplayName();
    QString FDesktopFileName = QGuiApplication::desktopFileName();
};

TEST(ProgramNames, DesktopFileNameIsTheInstalledDesktopFile)
{
    const SavedNames saved;
    NameKorvantApplication();
    const QString desktopFile = QGuiApplication::desktopFileName() + ".desktop";
    EXPECT_EQ(desktopFile, "korvant.desktop");
    EXPECT_TRUE(QFileInfo::exists(QString(KORVANT_PACKAGING_DIR) + "/" + desktopFile))
        << "packaging/ installs no " << desktopFile.toStdString();
    EXPECT_EQ(QApplication::applicationDisplayName(), "KORVANT Monitor");
}

}  // namespace
