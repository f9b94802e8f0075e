// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/framework/ErrorDialog.h"

#include <QApplication>
#include <QMessageBox>

#include <algorithm>

#include "platform/framework/ApplicationErrors.h"

TErrorDialog::TErrorDialog() : FShowBox(&TErrorDialog::MessageBox) {}

TErrorDialog::TErrorDialog(TShowBox ShowBox) : FShowBox(std::move(ShowBox)) {}

TErrorDialog::~TErrorDialog()
{
    // The handler is cleared only if this dialog installed it, so the installed lambda, which
    // captures this, never outlives the dialog.
    if (FInstalled)
        SetApplicationExceptionHandler(nullptr);
}

void TErrorDialog::Install()
{
    SetApplicationExceptionHandler([this](const std::string& message) { Show(message); });
    FInstalled = true;
}

void TErrorDialog::Show(const std::string& Message)
{
    // A repeat of the box now open or of any waiting message is dropped.
    if ((FShowing && Message == FCurrent) ||
        std::find(FWaiting.begin(), FWaiting.end(), Message) != FWaiting.end())
        return;
    FWaiting.push_back(Message);
    // At most one ShowWaiting is queued; while a box is open, the loop already running in
    // ShowWaiting picks up the new message.
    if (FShowing || FScheduled)
        return;
    FScheduled = true;
    // Queued on FContext, so it runs from the event loop and is discarded if the dialog is
    // destroyed first.
    QMetaObject::invokeMethod(&FContext, [this] { ShowWaiting(); }, Qt::QueuedConnection);
}

void TErrorDialog::ShowNow(const std::string& Message)
{
    Show(Message);
    // If a box is already open, the ShowWaiting further up the stack shows this message after it.
    if (!FShowing)
        ShowWaiting();
}

void TErrorDialog::ShowWaiting()
{
    FScheduled = false;
    FShowing = true;
    // Messages reported while a box runs its own event loop land in FWaiting and are shown by this
    // same loop.
    while (!FWaiting.empty()) {
        FCurrent = FWaiting.front();
        FWaiting.pop_front();
        try {
            FShowBox(FCurrent);
        } catch (...) {
            // A box that cannot be shown must not take the program down with it.
        }
    }
    FCurrent.clear();
    FShowing = false;
}

void TErrorDialog::MessageBox(const std::string& Message)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), QString::fromStdString(Message),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}
