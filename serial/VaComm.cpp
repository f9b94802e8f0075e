// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "serial/VaComm.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/comm/DevicePath.h"
#include "platform/comm/SystemError.h"
#include "platform/framework/ApplicationErrors.h"
#include "serial/VaCommEventThread.h"
#include "serial/VaCommWriteThread.h"
#include "serial/VaDispatcher.h"
#include "serial/VaDisplay.h"
#include "serial/VaWaitThread.h"

namespace {

constexpr std::uint32_t kVersion = 0x01090501;
constexpr auto kClosePause = std::chrono::milliseconds(300);
// CheckClosed raises this message for every setter and operation that is refused while the device
// is open.
const char* const kPortOpen = "Can't perform this operation while port is open";

// A message with the error code and its text in the "(%d), %s" form.
std::string FailureText(const std::string& prefix, int error)
{
    // The result reads, for example, "Read error (5), " followed by the system's text for error 5.
    return prefix + " (" + std::to_string(error) + "), " + comm::ErrorText(error);
}

}  // namespace

bool IsDeviceGoneError(int error)
{
    // These three errno values are the ones treated as a vanished device rather than an ordinary
    // failure.
    return error == EIO || error == ENXIO || error == ENODEV;
}

void TVaCustomComm::Fail(const std::string& prefix, int error) const
{
    // The exception names the path the device was opened under and falls back to the currently
    // resolved path when nothing is open.
    if (IsDeviceGoneError(error))
        throw EVaCommDeviceGone(FailureText(prefix, error), FOpenedPath.empty() ? DevicePath() : FOpenedPath, error);
    throw EVaCommError(FailureText(prefix, error));
}

std::uint32_t BaudrateSpeed(TVaBaudrate Value)
{
    static constexpr std::uint32_t kSpeeds[] = {
        0, 110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000};
    // The enum's ordinal indexes the table, so ordinal 7 gives 9600. An ordinal past the table's
    // end yields 0 rather than reading out of bounds.
    const auto index = static_cast<size_t>(Value);
    return index < std::size(kSpeeds) ? kSpeeds[index] : 0;
}

std::uint32_t EventMaskFor(TVaCommEvents Events, bool DirectWrite)
{
    struct Bit {
        TVaCommEvent event;
        std::uint32_t bit;
    };
    static constexpr Bit kBits[] = {
        {ceBreak, EV_BREAK}, {ceCts, EV_CTS}, {ceDsr, EV_DSR}, {ceError, EV_ERR},
        {ceRing, EV_RING}, {ceRlsd, EV_RLSD}, {ceRxChar, EV_RXCHAR}, {ceTxEmpty, EV_TXEMPTY},
        {ceRxFlag, EV_RXFLAG}, {cePErr, EV_PERR}, {ceRx80Full, EV_RX80FULL},
        {ceEvent1, EV_EVENT1}, {ceEvent2, EV_EVENT2}};
    // Each monitored event contributes its driver bit. For example, the default set {ceError,
    // ceRxChar, ceTxEmpty} gives EV_ERR|EV_RXCHAR|EV_TXEMPTY.
    std::uint32_t mask = 0;
    for (const Bit& b : kBits) {
        if (Events.Contains(b.event))
            mask |= b.bit;
    }
    // In queued mode the write thread hands over its own transmit-empty batches (HandleEvents), so
    // the event thread is not asked to watch for them.
    if (!DirectWrite)
        mask &= ~EV_TXEMPTY;
    return mask;
}

TVaCustomComm::TVaCustomComm(TComponent* AOwner)
    : TVaComponent(AOwner),
      FBuffers(std::make_unique<TVaBuffers>()),
      FFlowControl(std::make_unique<TVaFlowControl>()),
      FEventChars(std::make_unique<TVaEventChars>()),
      FSettingsStore(std::make_unique<TSettingsStore>())
{
    // Buffer changes go through BuffersChanged, which refuses them while open. Flow-control and
    // event-character changes instead rewrite the line settings at once, which is a no-op while
    // closed.
    FBuffers->SetOnChange([this](TObject* Sender) { BuffersChanged(Sender); });
    FFlowControl->SetOnChange([this](TObject*) { WriteLineSettings(); });
    FEventChars->SetOnChange([this](TObject*) { WriteLineSettings(); });
}

TVaCustomComm::~TVaCustomComm()
{
    // This is marked before Close so that DoClose raises no OnClose on a component that is being
    // destroyed.
    MarkDestroying();
    try {
        Close();
    } catch (...) {
        // A destructor cannot report; the device is released by its own destructor.
    }
    // Clients are removed from the back, one at a time, so each dispatcher is detached with
    // SetComm(nullptr) before the vector empties.
    while (!FClients.empty())
        RemoveClient(FClients.back());
}

// --- properties

template <typename T>
void TVaCustomComm::SetLineValue(T& field, T value)
{
    // An unchanged value neither writes to the device nor can fail.
    if (field == value)
        return;
    const T old = field;
    field = value;
    try {
        WriteLineSettings();
    } catch (...) {
        // The field is restored before rethrowing, so the properties keep matching what the device
        // last accepted.
        field = old;
        throw;
    }
}

void TVaCustomComm::SetBaudrate(TVaBaudrate Value)
{
    if (Value == FBaudrate)
        return;
    // Picking a listed rate zeroes UserBaudrate. If the device write fails, both the rate and the
    // old user value come back.
    const std::int32_t oldUser = FUserBaudrate;
    if (Value != brUser)
        FUserBaudrate = 0;
    try {
        SetLineValue(FBaudrate, Value);
    } catch (...) {
        FUserBaudrate = oldUser;
        throw;
    }
}

void TVaCustomComm::SetUserBaudrate(std::int32_t Value)
{
    if (Value < 0)
        throw ERangeError("UserBaudrate " + std::to_string(Value) + " is out of range 0..2147483647");
    if (Value == FUserBaudrate)
        return;
    const TVaBaudrate oldRate = FBaudrate;
    // The rate switches to brUser before the value is stored, so BuildLineSettings already uses
    // the new user value when SetLineValue writes it. An unchanged value returns earlier and
    // leaves Baudrate as it was.
    FBaudrate = brUser;
    try {
        SetLineValue(FUserBaudrate, Value);
    } catch (...) {
        FBaudrate = oldRate;
        throw;
    }
}

void TVaCustomComm::SetParity(TVaParity Value)
{
    SetLineValue(FParity, Value);
}

void TVaCustomComm::SetDatabits(TVaDatabits Value)
{
    SetLineValue(FDatabits, Value);
}

void TVaCustomComm::SetStopbits(TVaStopbits Value)
{
    SetLineValue(FStopbits, Value);
}

void TVaCustomComm::SetOptions(TVaCommOptions Value)
{
    SetLineValue(FOptions, Value);
}

void TVaCustomComm::SetPortNum(std::int32_t Value)
{
    CheckClosed();
    if (Value < 0)
        throw ERangeError("PortNum " + std::to_string(Value) + " is out of range 0..2147483647");
    // Choosing a port by number drops any path override, so the override lasts only until the port
    // is chosen again.
    FPortNum = Value;
    FDevicePathOverride.clear();
}

void TVaCustomComm::SetDeviceName(const std::string& Value)
{
    CheckClosed();
    FDeviceName = Value;
    FDevicePathOverride.clear();
}

void TVaCustomComm::SetDevicePathOverride(const std::string& path)
{
    CheckClosed();
    FDevicePathOverride = path;
}

void TVaCustomComm::SetMonitorEvents(TVaCommEvents Value)
{
    CheckClosed();
    FMonitorEvents = Value;
}

void TVaCustomComm::SetBuffers(const TVaBuffers& Value)
{
    CheckClosed();
    FBuffers->Assign(Value);
}

void TVaCustomComm::SetEventPriority(TThreadPriority Value)
{
    // Unlike most setters, this one is allowed while open and takes effect on a running thread
    // too.
    FEventPriority = Value;
    if (FEventThread)
        FEventThread->SetPriority(Value);
}

void TVaCustomComm::SetWritePriority(TThreadPriority Value)
{
    FWritePriority = Value;
    if (FWriteThread)
        FWriteThread->SetPriority(Value);
}

void TVaCustomComm::SetDirectWrite(bool Value)
{
    CheckClosed();
    FDirectWrite = Value;
}

void TVaCustomComm::SetUpdateDCB(bool Value)
{
    CheckClosed();
    FUpdateDCB = Value;
}

std::string TVaCustomComm::Version() const
{
    // Each byte of kVersion is one dotted part, highest byte first.
    return std::to_string((kVersion >> 24) & 0xFF) + "." + std::to_string((kVersion >> 16) & 0xFF) + "." +
           std::to_string((kVersion >> 8) & 0xFF) + "." + std::to_string(kVersion & 0xFF);
}

void TVaCustomComm::SetDisplay(TVaDisplay* Value)
{
    if (Value == FDisplay)
        return;
    // The old display's free notification is removed and the new one's requested, so Notification
    // clears FDisplay if the display is destroyed first.
    if (FDisplay)
        RemoveFreeNotification(FDisplay);
    FDisplay = Value;
    if (FDisplay)
        FreeNotification(FDisplay);
}

void TVaCustomComm::Notification(TComponent* AComponent, TOperation Operation)
{
    TVaComponent::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == FDisplay)
        FDisplay = nullptr;
}

void TVaCustomComm::BuffersChanged(TObject*)
{
    CheckClosed();
    ApplyBufferSizes();
    WriteLineSettings();
}

void TVaCustomComm::CheckClosed() const
{
    if (Active())
        throw EVaCommError(kPortOpen);
}

// --- open and close

std::string TVaCustomComm::DevicePath() const
{
    // A non-empty override always wins. Otherwise DeviceName is formatted with PortNum and then
    // resolved.
    if (!FDevicePathOverride.empty())
        return FDevicePathOverride;
    return comm::ResolveDevicePath(comm::FormatDeviceName(FDeviceName, FPortNum));
}

void TVaCustomComm::Loaded()
{
    TVaComponent::Loaded();
    // Auto-open waits until loading has finished, so every stored property is already in place,
    // and it never happens at design time.
    if (FAutoOpen && !Designing())
        Open();
}

void TVaCustomComm::Open()
{
    // The order matters. The settings are written while the device is open, ApplyEventMask
    // computes FEventMask, and StartThreads reads it to decide whether an event thread is needed.
    CheckClosed();
    OpenDevice();
    try {
        WriteLineSettings();
        ApplyBufferSizes();
        ApplyTimeouts();
        ApplyEventMask();
        StartThreads();
    } catch (...) {
        // Any failure after the device opened unwinds the threads and the device, so OnOpen is
        // raised only on a complete open.
        StopThreads();
        CloseDevice();
        throw;
    }
    DoOpen();
}

void TVaCustomComm::OpenDevice()
{
    const std::string path = DevicePath();
    const int error = FHandle.Open(path);
    // FOpenedPath is set only on success. The driver's error counters are taken as the baseline
    // here, so the first statistics read reports only errors since the open.
    FOpenedPath = error == 0 ? path : std::string();
    FLastCounters = {};
    if (error == 0)
        FHandle.Counters(FLastCounters);
    // A missing device gets its own message. Other errors carry the errno, its text and, when the
    // device can say so, the reason it is busy.
    if (error == ENOENT)
        throw EVaCommError("Specified device not found (" + path + ").");
    if (error != 0)
        throw EVaCommError("Can't open specified device " + path + " (Error " + std::to_string(error) + ", " +
                           comm::ErrorText(error) + ")" +
                           (FHandle.BusyReason().empty() ? "" : ": " + FHandle.BusyReason()));
}

void TVaCustomComm::StartThreads()
{
    // Both are made before either starts: a handler run on one of them (SyncThreads false)
    // may reach the other through the component.
    if (FEventMask != 0) {
        // An event thread exists only when at least one event bit is in force, and a write thread
        // only in queued mode.
        FEventThread = std::make_unique<TVaCommEventThread>(this, FHandle.Fd(), FEventMask);
        FEventThread->SetPriority(FEventPriority);
        FEventThread->SetSync(FSyncThreads);
    }
    if (!FDirectWrite) {
        FWriteThread = std::make_unique<TVaCommWriteThread>(this, FHandle.Fd(), FBuffers->WriteSize());
        FWriteThread->SetPriority(FWritePriority);
        FWriteThread->SetSync(FSyncThreads);
    }
    if (FEventThread)
        FEventThread->Start();
    if (FWriteThread)
        FWriteThread->Start();
}

void TVaCustomComm::StopThreads()
{
    // While waiting for each thread to end, deliveries it has already requested still run
    // here (TThread::WaitFor), before the device is closed. The write thread is told first,
    // so that a delivery run meanwhile cannot let it send what is still queued.
    if (FWriteThread)
        FWriteThread->Stop();
    // Each thread object is released only after WaitFor confirms the thread has ended.
    if (FEventThread) {
        FEventThread->Stop();
        FEventThread->WaitFor();
        FEventThread.reset();
    }
    if (FWriteThread) {
        FWriteThread->Stop();
        FWriteThread->WaitFor();
        FWriteThread.reset();
    }
}

void TVaCustomComm::Close()
{
    if (!Active())
        return;
    // Within a delivery the threads are only told to stop. The device stays open, and
    // FClosePending both silences further deliveries and is what DeliveryReturned checks to post
    // the real close.
    if (InDelivery()) {
        if (FWriteThread)
            FWriteThread->Stop();
        if (FEventThread)
            FEventThread->Stop();
        FClosePending.store(true);
        return;
    }
    StopThreads();
    {
        // The device is closed under the global lock, so a read, statistics call or purge already
        // holding that lock finishes first.
        std::lock_guard lock(FGlobalSection);
        CloseDevice();
    }
    DoClose();
    // Close returns only after this fixed pause following DoClose.
    std::this_thread::sleep_for(kClosePause);
}

bool TVaCustomComm::InDelivery() const
{
    // The answer is true when the calling thread is the one currently running a delivery of either
    // thread.
    return (FEventThread && FEventThread->DeliveringHere()) || (FWriteThread && FWriteThread->DeliveringHere());
}

void TVaCustomComm::DeliveryReturned()
{
    // Posted, so that it runs once the delivery has returned and its thread is free. It is
    // posted on the user-interface thread, which owns the component; an unsynchronised
    // thread hands it there.
    if (FClosePending.load()) {
        TThread::Synchronize([this] {
            // The call is posted with FContext as its context object, so a pending call does not
            // outlive the component.
            QMetaObject::invokeMethod(&FContext, [this] { FinishPendingClose(); }, Qt::QueuedConnection);
        });
    }
}

void TVaCustomComm::FinishPendingClose()
{
    // Inside a delivery's own event loop it waits: that delivery posts it again when it returns.
    if (FClosePending.load() && !InDelivery())
        GuardedCall([this] { Close(); });
}

void TVaCustomComm::CloseDevice()
{
    FHandle.Close();
    // EventMask reads 0 again once closed. The pending flag is cleared so a later open starts
    // without a deferred close.
    FEventMask = 0;
    FClosePending.store(false);
}

void TVaCustomComm::DoOpen()
{
    if (OnOpen)
        GuardedCall([this] { OnOpen(this); });
}

void TVaCustomComm::DoClose()
{
    // Unlike OnOpen, this call is not wrapped, so an exception from OnClose reaches the caller of
    // Close.
    if (OnClose && !Destroying())
        OnClose(this);
}

// --- line settings

comm::LineSettings TVaCustomComm::BuildLineSettings() const
{
    comm::LineSettings s;
    // For brUser the stored user value is sent as is. Any other rate is looked up in
    // BaudrateSpeed.
    s.BaudRate = FBaudrate == brUser ? static_cast<std::uint32_t>(FUserBaudrate) : BaudrateSpeed(FBaudrate);
    // The byte size is the data-bits ordinal plus 4, so ordinal 4 gives 8 bits. Parity and stop
    // bits pass their ordinals unchanged.
    s.ByteSize = static_cast<std::uint8_t>(4 + static_cast<int>(FDatabits));
    s.Parity = static_cast<std::uint8_t>(FParity);
    s.StopBits = static_cast<std::uint8_t>(FStopbits);
    s.XonChar = FEventChars->XonChar();
    s.XoffChar = FEventChars->XoffChar();
    s.ErrorChar = FEventChars->ErrorChar();
    s.EofChar = FEventChars->EofChar();
    s.EvtChar = FEventChars->EventChar();
    // The limits are cut to 16 bits; a limit of 70000 becomes 4464.
    s.XonLim = static_cast<std::uint16_t>(FBuffers->XonLimit() & 0xFFFF);
    s.XoffLim = static_cast<std::uint16_t>(FBuffers->XoffLimit() & 0xFFFF);

    const TVaFlowControl& f = *FFlowControl;
    // Binary mode is always set. The remaining flags come from Options and FlowControl.
    std::uint32_t flags = comm::fBinary;
    if (FOptions.Contains(coParityCheck))
        flags |= comm::fParity;
    if (f.OutCtsFlow())
        flags |= comm::fOutxCtsFlow;
    if (f.OutDsrFlow())
        flags |= comm::fOutxDsrFlow;
    static constexpr std::uint32_t kDtr[] = {0, comm::fDtrControlEnable, comm::fDtrControlHandshake};
    // The DTR ordinal picks disabled, enabled or handshake. The RTS ordinal below also has a
    // fourth value, toggle.
    flags |= kDtr[f.ControlDtr()];
    if (f.DsrSensitivity())
        flags |= comm::fDsrSensitivity;
    if (f.TxContinueOnXoff())
        flags |= comm::fTXContinueOnXoff;
    if (f.XonXoffOut())
        flags |= comm::fOutX;
    if (f.XonXoffIn())
        flags |= comm::fInX;
    if (FOptions.Contains(coErrorChar))
        flags |= comm::fErrorChar;
    if (FOptions.Contains(coNullStrip))
        flags |= comm::fNull;
    static constexpr std::uint32_t kRts[] = {
        0, comm::fRtsControlEnable, comm::fRtsControlHandshake, comm::fRtsControlToggle};
    flags |= kRts[f.ControlRts()];
    s.Flags = flags;
    return s;
}

void TVaCustomComm::WriteLineSettings()
{
    // While closed, or with UpdateDCB false, the setters only store values. An open then writes
    // them all at once.
    if (!Active() || !FUpdateDCB)
        return;
    // A rejected write raises through Fail, which is what lets SetLineValue roll the field back.
    if (const int error = FHandle.WriteSettings(BuildLineSettings()))
        Fail("Error writing dcb", error);
}

void TVaCustomComm::ApplyBufferSizes()
{
    // The driver's queues have fixed sizes on this platform; ReadSize and WriteSize size
    // the free-space figures and the write queue.
}

void TVaCustomComm::ApplyTimeouts()
{
    // The device is opened non-blocking: a read returns at once with what has arrived.
}

void TVaCustomComm::ApplyEventMask()
{
    // The mask is computed here, at open, from MonitorEvents and DirectWrite; that is why both
    // setters are refused while open.
    FEventMask = EventMaskFor(FMonitorEvents, FDirectWrite);
}

// --- clients

void TVaCustomComm::InsertClient(TVaDispatcher* Value)
{
    if (!Value)
        return;
    // Each inserted dispatcher is linked back to this component. A null pointer is ignored.
    Value->SetComm(this);
    FClients.push_back(Value);
}

void TVaCustomComm::RemoveClient(TVaDispatcher* Value)
{
    const auto it = std::find(FClients.begin(), FClients.end(), Value);
    // A dispatcher that is not registered is left untouched.
    if (it == FClients.end())
        return;
    Value->SetComm(nullptr);
    FClients.erase(it);
}

// --- events

void TVaCustomComm::DispatchEvents(std::uint32_t EvtMask)
{
    GuardedCall([this, EvtMask] {
        // This check runs inside GuardedCall, so a batch already handed over before a deferred
        // close is dropped whole.
        if (FClosePending.load())
            return;  // a handler has asked for the port to close: nothing more is raised
        // For example, EV_RXCHAR|EV_CTS runs HandleRxChar and then HandleEvents(EV_CTS). A batch
        // of only EV_RXCHAR never reaches HandleEvents.
        std::uint32_t mask = EvtMask;
        if (FDisplay)
            FDisplay->UpdateDisplay(this);
        if (mask & EV_RXCHAR) {
            HandleRxChar();
            mask &= ~EV_RXCHAR;
        }
        if (mask != 0)
            HandleEvents(mask);
    });
}

void TVaCustomComm::HandleRxChar()
{
    // The count of waiting bytes is taken once. With clients, the read may return fewer bytes than
    // that.
    const std::int32_t n = ReadBufUsed();
    if (n <= 0)
        return;
    // When clients exist, the bytes are read here and handed to them and to OnRxBuf, and OnRxChar
    // is not raised. Without clients, OnRxChar gets only the count and the bytes stay waiting for
    // the handler to read.
    if (!FClients.empty()) {
        std::vector<std::uint8_t> block(static_cast<size_t>(n));
        const std::int32_t got = ReadBuf(block.data(), n);
        NotifyClientsData(block.data(), got);
        return;
    }
    if (OnRxChar)
        OnRxChar(this, n);
}

void TVaCustomComm::HandleEvents(std::uint32_t Mask)
{
    // Once a handler has asked for the port to close, nothing more is raised.
    const auto closing = [this] { return FClosePending.load(); };
    if (closing())
        return;
    // Line errors are checked first, so OnError comes before the client and per-event handlers.
    // OnError is raised only when the statistics show a changed error count.
    if (Mask & EV_ERR)
        CheckLineErrors();
    if (!FClients.empty() && !closing())
        NotifyClientsEvent(Mask);
    struct Handler {
        std::uint32_t bit;
        TNotifyEvent TVaCustomComm::*event;
    };
    static constexpr Handler kOrder[] = {
        {EV_RXFLAG, &TVaCustomComm::OnRxFlag}, {EV_CTS, &TVaCustomComm::OnCts},
        {EV_DSR, &TVaCustomComm::OnDsr}, {EV_RING, &TVaCustomComm::OnRing},
        {EV_RLSD, &TVaCustomComm::OnRlsd}, {EV_TXEMPTY, &TVaCustomComm::OnTxEmpty},
        {EV_BREAK, &TVaCustomComm::OnBreak}, {EV_PERR, &TVaCustomComm::OnPErr},
        {EV_RX80FULL, &TVaCustomComm::OnRx80Full}, {EV_EVENT1, &TVaCustomComm::OnEvent1},
        {EV_EVENT2, &TVaCustomComm::OnEvent2}};
    // The flag is checked before each handler, so a handler that calls Close stops the handlers
    // after it.
    for (const Handler& h : kOrder) {
        if (closing())
            return;
        if ((Mask & h.bit) && this->*h.event)
            (this->*h.event)(this);
    }
}

void TVaCustomComm::NotifyClientsEvent(std::uint32_t Mask)
{
    if (!FControlsEnabled)
        return;
    // The loop runs over a copy, so a handler may insert or remove clients safely during it.
    // DisableControls silences every client, and inactive clients are skipped.
    for (TVaDispatcher* client : std::vector<TVaDispatcher*>(FClients)) {
        if (client->Active())
            client->Owner().HandleCommEvent(static_cast<std::int32_t>(Mask));
    }
}

void TVaCustomComm::NotifyClientsData(const std::uint8_t* Data, std::int32_t Count)
{
    if (FControlsEnabled) {
        for (TVaDispatcher* client : std::vector<TVaDispatcher*>(FClients)) {
            if (client->Active())
                client->Owner().HandleCommData(Data, Count);
        }
    }
    // OnRxBuf is raised even while controls are disabled.
    if (OnRxBuf)
        OnRxBuf(this, Data, Count);
}

void TVaCustomComm::CheckLineErrors()
{
    GuardedCall([this] {
        // Reading statistics moves the error-count baseline, so each error is reported once.
        const TVaCommStatistics stats = GetStatistics();
        if (stats.Errors != 0 && OnError)
            OnError(this, static_cast<std::int32_t>(stats.Errors));
    });
}

// --- transfers

TVaCommStatistics TVaCustomComm::GetStatistics()
{
    std::lock_guard lock(FGlobalSection);
    TVaCommStatistics stats;
    // A closed port reports all zeros.
    if (!Active())
        return stats;
    comm::QueueCounts counts;
    if (const int error = FHandle.Counts(counts))
        Fail("Error retrieving statistics", error);
    stats.InQue = counts.received;
    stats.OutQue = counts.unsent;

    // Line errors are the driver's counts that grew since the last read (drivers without
    // counts report none); reading them is what clears them.
    comm::LineCounters now;
    if (FHandle.Counters(now) == 0) {
        const comm::LineCounters& was = FLastCounters;
        // For example, a framing count of 3 at the last read and 5 now sets CE_FRAME. The baseline
        // becomes 5, so the next read without new framing errors reports none.
        if (now.bufOverrun != was.bufOverrun)
            stats.Errors |= CE_RXOVER;
        if (now.overrun != was.overrun)
            stats.Errors |= CE_OVERRUN;
        if (now.parity != was.parity)
            stats.Errors |= CE_RXPARITY;
        if (now.frame != was.frame)
            stats.Errors |= CE_FRAME;
        if (now.brk != was.brk)
            stats.Errors |= CE_BREAK;
        FLastCounters = now;
    }
    // Output held by hardware flow control while the peer's line is low.
    int lines = 0;
    if (FHandle.ModemLines(lines) == 0) {
        // Bit 0x01 marks output held for CTS and bit 0x02 output held for DSR.
        if (FFlowControl->OutCtsFlow() && !(lines & comm::mlCTS))
            stats.Flags |= 0x01;
        if (FFlowControl->OutDsrFlow() && !(lines & comm::mlDSR))
            stats.Flags |= 0x02;
    }
    return stats;
}

std::int32_t TVaCustomComm::ReadBufUsed()
{
    // Only the count: the line-error baseline and the other statistics stay as they are.
    std::lock_guard lock(FGlobalSection);
    if (!Active())
        return 0;
    std::uint32_t received = 0;
    if (const int error = FHandle.Received(received))
        Fail("Error retrieving statistics", error);
    return static_cast<std::int32_t>(received);
}

std::int32_t TVaCustomComm::ReadBufFree()
{
    if (!Active())
        return 0;
    // The free figure is ReadSize minus the bytes waiting; with ReadSize 4096 and 100 waiting it
    // is 3996.
    return FBuffers->ReadSize() - ReadBufUsed();
}

std::int32_t TVaCustomComm::UARTReadBufUsed()
{
    return ReadBufUsed();
}

std::int32_t TVaCustomComm::UARTWriteBufUsed()
{
    // This is the driver's unsent count in either mode. WriteBufUsed in queued mode counts the
    // write thread's queue instead.
    return static_cast<std::int32_t>(GetStatistics().OutQue);
}

std::int32_t TVaCustomComm::WriteBufUsed()
{
    if (!Active())
        return 0;
    if (FDirectWrite)
        return static_cast<std::int32_t>(GetStatistics().OutQue);
    if (!FWriteThread)
        return 0;
    std::lock_guard lock(FWriteSection);
    // The queue size is read under the write lock that guards the queue.
    return FWriteThread->Buffer().Size();
}

std::int32_t TVaCustomComm::WriteBufFree()
{
    if (!Active())
        return 0;
    return FBuffers->WriteSize() - WriteBufUsed();
}

std::int32_t TVaCustomComm::ReadBuf(void* Buf, std::int32_t Count)
{
    // It returns 0 while closed or for a non-positive count. Otherwise the non-blocking read may
    // return fewer bytes than asked.
    if (!Active() || Count <= 0)
        return 0;
    std::lock_guard lock(FGlobalSection);
    const comm::IoResult result = FHandle.Read(Buf, static_cast<size_t>(Count));
    if (result.error != 0)
        Fail("Read error", result.error);
    return static_cast<std::int32_t>(result.count);
}

void TVaCustomComm::WriteFrame(std::span<const std::uint8_t> frame)
{
    // The size is cast to 32 bits for WriteBuf.
    WriteBuf(frame.data(), static_cast<std::int32_t>(frame.size()));
}

std::int32_t TVaCustomComm::ReadWaiting(std::span<std::uint8_t> buffer)
{
    return ReadBuf(buffer.data(), static_cast<std::int32_t>(buffer.size()));
}

std::string TVaCustomComm::ReadText()
{
    const std::int32_t n = ReadBufUsed();
    if (n <= 0)
        return {};
    std::string text(static_cast<size_t>(n), '\0');
    // Someone may have read or purged in between: keep only what was read.
    text.resize(static_cast<size_t>(ReadBuf(text.data(), n)));
    return text;
}

bool TVaCustomComm::ReadChar(char& Ch)
{
    // It is false when nothing is waiting or the port is closed.
    return ReadBuf(&Ch, 1) == 1;
}

bool TVaCustomComm::ReadCharWait(char& Ch, std::int32_t TimeOut)
{
    // WaitChar's result is not used; ReadChar alone decides.
    WaitChar(TimeOut);
    return ReadChar(Ch);
}

bool TVaCustomComm::WaitChar(std::int32_t TimeOut)
{
    if (!Active())
        return false;
    // A helper thread waits on the device. If it has not signalled within TimeOut, it is told to
    // finish, and it is always waited for before its result is read.
    const auto waiter = std::make_unique<TWaitThread>(this, FHandle.Fd());
    waiter->Start();
    if (waiter->Ended().WaitFor(TimeOut) != wrSignaled)
        waiter->SetDone(true);
    waiter->WaitFor();
    return waiter->Found();
}

std::int32_t TVaCustomComm::WriteBuf(const void* Buf, std::int32_t Count)
{
    if (!Active() || Count <= 0)
        return 0;
    if (!FDirectWrite) {
        // In queued mode the whole block is either queued within WriteTimeout or refused with an
        // exception, so a successful call returns Count.
        if (!FWriteThread || !FWriteThread->WriteData(Buf, Count, FBuffers->WriteTimeout()))
            throw EVaCommError("Output buffer is full. Please check comm status.");
        return Count;
    }
    // Direct: write and wait for the device to take the rest, up to WriteTimeout. Bytes the
    // device took before the time ran out are counted: they cannot be called back.
    std::lock_guard lock(FWriteSection);
    const auto* bytes = static_cast<const std::uint8_t*>(Buf);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(FBuffers->WriteTimeout());
    std::int32_t done = 0;
    // For example, with Count 100, a write taking 60 bytes is followed by a wait until the device
    // is writable, and a second write then takes 40. If the deadline passes after the first write,
    // 60 is returned.
    while (done < Count) {
        const comm::IoResult result = FHandle.Write(bytes + done, static_cast<size_t>(Count - done));
        if (result.error != 0)
            Fail("Write error", result.error);
        done += static_cast<std::int32_t>(result.count);
        if (done >= Count)
            break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0 || FHandle.WaitWritable(static_cast<int>(left)) == ETIMEDOUT)
            break;
    }
    // The event thread is told through NoteDirectWrite only when at least one byte went out.
    if (done > 0 && FEventThread)
        FEventThread->NoteDirectWrite();
    return done;
}

std::unique_lock<TVaCriticalSection> TVaCustomComm::HoldQueuedWrites(std::int32_t Count)
{
    std::unique_lock lock(FWriteSection);
    // While held the queue only grows: what fits now is appended without waiting.
    const bool fits = !FDirectWrite && FWriteThread &&
                      std::int64_t{FWriteThread->Buffer().Size()} + Count <= FWriteThread->Buffer().Capacity();
    if (!fits)
        lock.unlock();
    return lock;
}

bool TVaCustomComm::WriteText(const std::string& s)
{
    // It is true only when every byte was taken; in queued mode a shortfall raises instead.
    return WriteBuf(s.data(), static_cast<std::int32_t>(s.size())) == static_cast<std::int32_t>(s.size());
}

bool TVaCustomComm::WriteChar(char Ch)
{
    return WriteBuf(&Ch, 1) == 1;
}

void TVaCustomComm::Purge(std::uint32_t Flags)
{
    if (!Active())
        return;
    std::lock_guard lock(FGlobalSection);
    // The write queue is emptied for every flag set except exactly PurgeRead's, so PurgeWrite and
    // PurgeReadWrite clear it as well.
    if (Flags != (PURGE_RXABORT | PURGE_RXCLEAR) && FWriteThread)
        FWriteThread->PurgeWrite();
    // The driver purge receives only the two CLEAR bits; the ABORT bits matter only in the
    // comparison above.
    if (const int error = FHandle.Purge((Flags & PURGE_RXCLEAR) != 0, (Flags & PURGE_TXCLEAR) != 0))
        Fail("Error clearing buffers", error);
}
