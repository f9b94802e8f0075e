// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/WindowKeys.h"

#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace {

// Sees the keys that no widget of the window took: they travel up to the window.
class WindowKeys : public QObject {
public:
    WindowKeys(QWidget& Window, QPushButton* DefaultButton)
        : QObject(&Window), FWindow(Window), FDefault(DefaultButton)
    {
    }

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched != &FWindow || Event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(Event);
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        if (key->key() == Qt::Key_Escape) {
            FWindow.close();
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && FDefault && FDefault->isEnabled() &&
            FDefault->isVisible()) {
            FDefault->click();
            return true;
        }
        return false;
    }

private:
    QWidget& FWindow;
    QPointer<QPushButton> FDefault;
};

}  // namespace

void InstallWindowKeys(QWidget& Window, QPushButton* DefaultButton)
{
    // Outside a dialog a button takes Return only when it asks to; every button of the
    // window then presses itself, and the default one also answers for the others.
    for (QPushButton* button : Window.findChildren<QPushButton*>())
        button->setAutoDefault(true);
    if (DefaultButton)
        DefaultButton->setDefault(true);
    Window.installEventFilter(new WindowKeys(Window, DefaultButton));  // the window owns it
}
