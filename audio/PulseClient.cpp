/*
 * Keeps this process's one connection to the sound server. Shared hands out the live client, or
 * builds a new one whose constructor creates a threaded main loop and connects a context. It then
 * starts the loop thread and waits under the lock until the context is ready and subscribed to
 * input changes. Every wait goes through Wait, which arms a timer on the context and sleeps on the
 * loop until a predicate holds or the timer sets Over, so a silent server ends in
 * ESoundServerError. Callbacks on the event thread wake waiters and pass input and server changes
 * to the listeners kept by Listen and Unlisten.
 */
#include "audio/PulseClient.h"

#include "audio/PulseLibrary.h"
#include "audio/SoundServerError.h"

#include <QScopeGuard>

#include <pulse/timeval.h>

#include <mutex>

namespace {

// The message for failing to create the loop, the context or a timer, or to start the loop thread;
// connection and request failures carry the server's own error instead.
constexpr const char *NoClient = "The sound server's client could not start.";

// What a bounded wait's timer tells the waiting thread.
struct TTimeout
{
    pa_threaded_mainloop *Loop;
    // Set by the timer callback on the event thread and read by Wait under the same lock; once
    // true, the next pass of Wait's loop throws NoAnswer.
    bool Over = false;
};

} // namespace

TPulseClient::TLock::TLock(const TPulseClient &AClient)
    : FLoop(AClient.FLoop)
{
    Pulse().ThreadedMainloopLock(FLoop);
}

TPulseClient::TLock::~TLock()
{
    Pulse().ThreadedMainloopUnlock(FLoop);
}

std::shared_ptr<TPulseClient> TPulseClient::Shared()
{
    static std::mutex guard;
    // Only a weak pointer is kept, so the client dies with its last holder and a later call
    // connects afresh; the mutex keeps two threads from each building one.
    static std::weak_ptr<TPulseClient> current;
    const std::lock_guard lock(guard);
    // A broken client is left to those still holding it and replaced here for new callers.
    if (std::shared_ptr<TPulseClient> client = current.lock(); client && !client->Broken())
        return client;
    // Plain new because the constructor is private; if it throws, current keeps its old value.
    std::shared_ptr<TPulseClient> client(new TPulseClient());
    current = client;
    return client;
}

TPulseClient::TPulseClient()
{
    FLoop = Pulse().ThreadedMainloopNew();
    if (!FLoop)
        throw ESoundServerError(NoClient);
    // Connect can throw after the context exists and the loop thread runs; a constructor that
    // throws gets no destructor call, so Free releases them here.
    try {
        Connect();
    } catch (...) {
        Free();
        throw;
    }
}

// Whoever held a stream has closed it by now: nothing calls back into an owner.
TPulseClient::~TPulseClient()
{
    Free();
}

void TPulseClient::Free()
{
    if (!FLoop)
        return;
    // The loop thread is stopped first, so no callback runs while the context's callbacks are
    // cleared and it is released.
    Pulse().ThreadedMainloopStop(FLoop);
    if (FContext) {
        Pulse().ContextSetStateCallback(FContext, nullptr, nullptr);
        Pulse().ContextSetSubscribeCallback(FContext, nullptr, nullptr);
        Pulse().ContextDisconnect(FContext);
        Pulse().ContextUnref(FContext);
        FContext = nullptr;
    }
    Pulse().ThreadedMainloopFree(FLoop);
    FLoop = nullptr;
}

void TPulseClient::Connect()
{
    FContext = Pulse().ContextNew(Pulse().ThreadedMainloopGetApi(FLoop), "Tonara");
    if (!FContext)
        throw ESoundServerError(NoClient);
    Pulse().ContextSetStateCallback(FContext, &TPulseClient::OnContextState, this);
    Pulse().ContextSetSubscribeCallback(FContext, &TPulseClient::OnDeviceEvent, this);
    // Only an immediate refusal raises here; the rest of the connection happens on the loop thread
    // once it starts.
    if (Pulse().ContextConnect(FContext, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
        Raise(QString(), "connection");
    if (Pulse().ThreadedMainloopStart(FLoop) < 0)
        throw ESoundServerError(NoClient);
    // OnContextState signals on every state change, waking Wait to look again; a failed or
    // terminated state raises at once instead of waiting for the timeout.
    const TLock lock(*this);
    Wait([this] {
        const pa_context_state_t state = Pulse().ContextGetState(FContext);
        if (!PA_CONTEXT_IS_GOOD(state))
            Raise(QString(), "connection");
        return state == PA_CONTEXT_READY;
    });
    // Inputs only: an output that goes away ends its stream, which says so itself.
    const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE);
    WaitFor(Pulse().ContextSubscribe(FContext, mask, nullptr, nullptr));
    // From here on OnContextState tells listeners when the context goes bad; until now such a
    // failure reached Connect's caller as an exception.
    FReady = true;
}

bool TPulseClient::Broken() const
{
    const TLock lock(*this);
    return !PA_CONTEXT_IS_GOOD(Pulse().ContextGetState(FContext));
}

void TPulseClient::WaitUntilReady(pa_stream *AStream, const QString &ADevice, const char *AKind)
{
    Wait([&] {
        const pa_stream_state_t state = Pulse().StreamGetState(AStream);
        if (!PA_STREAM_IS_GOOD(state))
            Raise(ADevice, AKind);
        return state == PA_STREAM_READY;
    });
}

void TPulseClient::WaitFor(pa_operation *AOperation, int ATimeoutMs)
{
    // Null means the request was never sent; the guard below is not yet armed, so there is nothing
    // to release.
    if (!AOperation)
        Raise(QString(), "request");
    // A request given up on is cancelled, so that its callback, which may point
    // into the waiting caller, never runs.
    const auto release = qScopeGuard([AOperation] {
        if (Pulse().OperationGetState(AOperation) == PA_OPERATION_RUNNING)
            Pulse().OperationCancel(AOperation);
        Pulse().OperationUnref(AOperation);
    });
    // The state callback gets the loop rather than this and only wakes the waiter; Wait rereads
    // the operation's state itself.
    Pulse().OperationSetStateCallback(
        AOperation,
        [](pa_operation *, void *ALoop) { Pulse().ThreadedMainloopSignal(static_cast<pa_threaded_mainloop *>(ALoop), 0); },
        FLoop);
    Wait([&] { return Pulse().OperationGetState(AOperation) != PA_OPERATION_RUNNING; }, ATimeoutMs);
    // A timeout has already thrown out of Wait; a cancelled operation here ended without
    // completing.
    if (Pulse().OperationGetState(AOperation) == PA_OPERATION_CANCELLED)
        Raise(QString(), "request");
}

// With the lock held: waits until AReady (which may raise) says so, or the time is up.
void TPulseClient::Wait(const std::function<bool()> &AReady, int ATimeoutMs)
{
    TTimeout timeout{FLoop};
    // The deadline is absolute on the real-time clock: with the default 5000 ms it is now plus
    // 5,000,000 µs. timeout lives in this frame, and freeTimer removes the timer before the frame
    // goes, so the callback never sees it dead.
    pa_time_event *timer = Pulse().ContextRttimeNew(
        FContext, Pulse().RtclockNow() + pa_usec_t(ATimeoutMs) * PA_USEC_PER_MSEC,
        [](pa_mainloop_api *, pa_time_event *, const struct timeval *, void *ATimeout) {
            auto *timeout = static_cast<TTimeout *>(ATimeout);
            timeout->Over = true;
            Pulse().ThreadedMainloopSignal(timeout->Loop, 0);
        },
        &timeout);
    if (!timer)
        throw ESoundServerError(NoClient);
    const auto freeTimer = qScopeGuard([&] { FreeTimer(timer); });
    // AReady is tested before the flag, so a condition met on the same wake as the deadline still
    // counts; the loop's wait releases the lock until a signal comes.
    while (!AReady()) {
        if (timeout.Over)
            throw ESoundServerError::NoAnswer();
        Pulse().ThreadedMainloopWait(FLoop);
    }
}

void TPulseClient::Signal()
{
    Pulse().ThreadedMainloopSignal(FLoop, 0);
}

void TPulseClient::CloseStream(pa_stream *&AStream)
{
    if (!AStream)
        return;
    Pulse().StreamSetStateCallback(AStream, nullptr, nullptr);
    Pulse().StreamSetReadCallback(AStream, nullptr, nullptr);
    Pulse().StreamSetWriteCallback(AStream, nullptr, nullptr);
    Pulse().StreamSetUnderflowCallback(AStream, nullptr, nullptr);
    Pulse().StreamDisconnect(AStream);
    Pulse().StreamUnref(AStream);
    AStream = nullptr;
}

void TPulseClient::FreeTimer(pa_time_event *&ATimer) const
{
    if (!ATimer)
        return;
    Pulse().ThreadedMainloopGetApi(FLoop)->time_free(ATimer);
    ATimer = nullptr;
}

QString TPulseClient::StreamError() const
{
    const int error = Pulse().ContextErrno(FContext);
    // A connection the server dropped gets its own wording; any other error uses libpulse's text.
    if (error == PA_ERR_CONNECTIONTERMINATED)
        return QStringLiteral("The sound server went away");
    return QString::fromUtf8(Pulse().Strerror(error));
}

void TPulseClient::Raise(const QString &ADevice, const char *AKind) const
{
    throw ESoundServerError::OfStream(Pulse().ContextErrno(FContext), ADevice, AKind);
}

int TPulseClient::Listen(TListener AListener)
{
    const TLock lock(*this);
    // Ids only grow, so an id is not handed out twice.
    FListeners.emplace(FNextListener, std::move(AListener));
    return FNextListener++;
}

void TPulseClient::Unlisten(int AId)
{
    const TLock lock(*this);
    FListeners.erase(AId);
}

// On the event thread.
void TPulseClient::Tell(TChange AChange, uint32_t AIndex)
{
    // Runs with the loop's lock held, the lock Listen and Unlisten take, so the map cannot change
    // under this loop from another thread.
    for (const auto &[id, listener] : FListeners)
        listener(AChange, AIndex);
}

void TPulseClient::OnContextState(pa_context *AContext, void *ASelf)
{
    auto *self = static_cast<TPulseClient *>(ASelf);
    // Before FReady, Connect's own wait deals with a failed connection; after it, listeners hear
    // ServerGone when the state leaves the good ones. The signal below always follows, waking any
    // wait.
    if (self->FReady && !PA_CONTEXT_IS_GOOD(Pulse().ContextGetState(AContext)))
        self->Tell(TChange::ServerGone, PA_INVALID_INDEX);
    Pulse().ThreadedMainloopSignal(self->FLoop, 0);
}

void TPulseClient::OnDeviceEvent(pa_context *, pa_subscription_event_type_t AEvent, uint32_t AIndex, void *ASelf)
{
    const int facility = AEvent & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const int type = AEvent & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    // Change events are dropped: only an input appearing or going is passed on, and any other
    // facility is ignored.
    if (type == PA_SUBSCRIPTION_EVENT_CHANGE)
        return;
    const bool added = type == PA_SUBSCRIPTION_EVENT_NEW;
    auto *self = static_cast<TPulseClient *>(ASelf);
    if (facility == PA_SUBSCRIPTION_EVENT_SOURCE)
        self->Tell(added ? TChange::InputAdded : TChange::InputRemoved, AIndex);
}
