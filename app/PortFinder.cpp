// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PortFinder.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>

#include "app/DeviceRows.h"
#include "reconnect/DeviceWatcher.h"

// Builds a fixed layout: the device list on top, a four-line hint below it, and a hidden advice
// button. The bounds given here limit the numbers NumberOf reports. A chosen row's number goes to
// picked, and listed runs after each refresh.
PortFinder::PortFinder(int minNumber, int maxNumber, std::function<void(int)> picked, std::function<void()> listed,
                       QWidget* parent)
    : QWidget(parent), FMinNumber(minNumber), FMaxNumber(maxNumber), FPicked(std::move(picked)),
      FListed(std::move(listed))
{
    setObjectName("PortFinder");
    resize(320, 228);

    DeviceList = new QListWidget(this);
    DeviceList->setObjectName("DeviceList");
    DeviceList->setGeometry(8, 0, 304, 136);
    DeviceList->setSelectionMode(QAbstractItemView::SingleSelection);
    DeviceList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DeviceList->setWordWrap(false);
    // Rows of two to four lines stay apart.
    DeviceList->setAlternatingRowColors(true);
    DeviceList->setSpacing(1);
    QPalette palette = DeviceList->palette();
    palette.setColor(QPalette::AlternateBase, QColor(0xF0, 0xF0, 0xF0));
    DeviceList->setPalette(palette);

    HintText = new QPlainTextEdit(this);
    HintText->setObjectName("HintText");
    HintText->setGeometry(8, 140, 304, 58);  // four lines
    HintText->setReadOnly(true);  // read-only but selectable: the commands can be copied
    HintText->setFrameShape(QFrame::NoFrame);
    HintText->setFocusPolicy(Qt::ClickFocus);
    HintText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    HintText->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    HintText->viewport()->setAutoFillBackground(false);
    HintText->document()->setDocumentMargin(0);

    AdviceButton = new QPushButton("How to allow access...", this);
    AdviceButton->setObjectName("AdviceButton");
    AdviceButton->setGeometry(162, 200, 150, 24);
    AdviceButton->hide();

    // The watcher sees nothing until Refresh gives it folders, and each change it reports lists
    // the devices again.
    FWatcher = new DeviceWatcher([this] { Refresh(); }, this);

    // A click on the row already chosen chooses it again (the number may have been changed
    // since). Focus alone makes a row current without selecting it, which chooses nothing.
    connect(DeviceList, &QListWidget::itemClicked, this, [this] { Choose(); });
    connect(DeviceList, &QListWidget::itemSelectionChanged, this, [this] { Choose(); });
    connect(AdviceButton, &QPushButton::clicked, this, [this] { ShowAdvice(); });
}

PortFinder::~PortFinder() = default;

void PortFinder::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each showing lists the devices anew, because the watcher was stopped while the widget was
    // hidden and missed any changes.
    Refresh();
}

void PortFinder::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    FWatcher->Stop();
}

int PortFinder::NumberOf(const comm::SerialDeviceEntry& device) const
{
    return ReachableNumber(device, FMinNumber, FMaxNumber);
}

void PortFinder::Refresh()
{
    // The choice is kept by path, not by row. The pointer from Chosen points into FDevices, which
    // is replaced two lines below, and the new list may hold the devices in another order.
    const comm::SerialDeviceEntry* chosen = Chosen();
    const std::string chosenPath = chosen ? chosen->path : std::string();
    FDevices = comm::ListSerialDevices(Sources);
    {
        // Filling the list is no choice of the user's: the spin box keeps its number.
        const QSignalBlocker quiet(DeviceList);
        DeviceList->clear();
        const QFontMetrics metrics(DeviceList->font());
        // This is the width left for text: the list less both frames, a scroll bar (always
        // reserved) and 8 pixels. For example, 304 − 2·1 − 16 − 8 = 278 pixels. Lines are elided
        // in the middle so both ends stay readable.
        const int room = DeviceList->width() - 2 * DeviceList->frameWidth() -
                         DeviceList->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 8;
        for (size_t i = 0; i < FDevices.size(); ++i) {
            const comm::SerialDeviceEntry& device = FDevices[i];
            const QStringList lines = DeviceRowLines(device, NumberOf(device));
            QStringList shown;
            for (const QString& line : lines)
                shown << metrics.elidedText(line, Qt::ElideMiddle, room);
            auto* item = new QListWidgetItem(shown.join('\n'), DeviceList);
            // The row stores its index into FDevices, which Chosen reads back. The index holds
            // only until the next Refresh replaces the list.
            item->setData(Qt::UserRole, static_cast<int>(i));
            // The tooltip holds the lines in full, without elision, plus the stable name and any
            // session.
            QString tip = lines.join('\n');
            if (!device.byId.empty())
                tip += "\nstable name " + QString::fromStdString(device.byId);
            if (!device.session.empty())
                tip += "\nthe controlling terminal of a session of " + QString::fromStdString(device.session);
            item->setToolTip(tip);
            // The earlier choice gets its row back if its path is still listed. The blocker keeps
            // this from calling Choose again.
            if (!chosenPath.empty() && device.path == chosenPath)
                DeviceList->setCurrentItem(item);
        }
    }
    UpdateHint();
    // The folders depend on the new list, so they are computed after it.
    FWatcher->Watch(WatchedFolders());
    if (FListed)
        FListed();
}

QStringList PortFinder::WatchedFolders() const
{
    const QString dev = QString::fromStdString(Sources.devRoot);
    QStringList folders{dev, dev + "/serial/by-id", QString::fromStdString(Sources.portDir)};
    // A linked terminal (a pseudo-terminal) lives elsewhere; its folder tells when it goes,
    // or, for a link that leads nowhere, when it comes.
    for (const comm::SerialDeviceEntry& device : FDevices) {
        if (device.kind == comm::SerialDeviceKind::Linked)
            folders << QFileInfo(QString::fromStdString(device.path)).absolutePath();
    }
    return folders;
}

const comm::SerialDeviceEntry* PortFinder::Chosen() const
{
    const QListWidgetItem* item = DeviceList->currentItem();
    // A row that is current but not selected counts as no choice.
    if (!item || !item->isSelected())
        return nullptr;
    const int index = item->data(Qt::UserRole).toInt();
    // An index outside FDevices gives no choice rather than a bad pointer.
    return index >= 0 && static_cast<size_t>(index) < FDevices.size() ? &FDevices[static_cast<size_t>(index)] : nullptr;
}

const comm::SerialDeviceEntry* PortFinder::HintedDevice() const
{
    if (const comm::SerialDeviceEntry* chosen = Chosen())
        return chosen;
    for (const comm::SerialDeviceEntry& device : FDevices) {
        // With no choice, the hint goes to the first device that needs attention: one with no
        // reachable number, one that may not be opened, a dangling link, or a session's terminal.
        // It is null when no device needs attention.
        if (NumberOf(device) == 0 || !device.mayOpen || device.dangling || !device.session.empty())
            return &device;
    }
    return nullptr;
}

void PortFinder::Choose()
{
    // Only a reachable number, above 0, is passed on. The hint is updated either way, so a row
    // that cannot be used still explains itself.
    if (const comm::SerialDeviceEntry* device = Chosen(); device && NumberOf(*device) > 0)
        FPicked(NumberOf(*device));
    UpdateHint();
}

void PortFinder::UpdateHint()
{
    const comm::SerialDeviceEntry* device = HintedDevice();
    QString hint = device ? DeviceHint(*device, NumberOf(*device), QString::fromStdString(Sources.portDir), FMaxNumber)
                          : QString();
    // This is the fallback when no device is listed or the device's hint is empty.
    if (hint.isEmpty())
        hint = FDevices.empty() ? "No serial device found. Plug in the adapter: it appears here."
                                : "Choose a device to set its number.";
    HintText->setPlainText(hint);
    AdviceButton->setVisible(device && !device->mayOpen);
}

void PortFinder::ShowAdvice()
{
    const comm::SerialDeviceEntry* device = HintedDevice();
    if (!device)
        return;
    const QString advice = QString::fromStdString(comm::PermissionAdvice(device->path, std::nullopt));
    // The box is made once, as a child of the top window. It is non-modal, so the finder stays
    // usable while the commands are copied.
    if (!FAdviceBox) {
        FAdviceBox = new QMessageBox(QMessageBox::Information, "Serial port access", advice, QMessageBox::Ok, window());
        FAdviceBox->setObjectName("AdviceBox");
        FAdviceBox->setWindowModality(Qt::NonModal);
        FAdviceBox->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    // One box, brought forward again rather than stacked.
    FAdviceBox->setText(advice);
    FAdviceBox->show();
    FAdviceBox->raise();
    FAdviceBox->activateWindow();
}
