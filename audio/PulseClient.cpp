#include "audio/PulseClient.h"

#include "audio/SoundServerError.h"

#include <QScopeGuard>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/operation.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <mutex>

namespace {

constexpr const char *NoClient = "The sound server's client could not start.";

// What a bounded wait's timer tells the waiting thread.
struct TTimeout
{
    pa_threaded_mainloop *Loop;
    bool Over = false;
};

} // namespace

TPulseClient::TLock::TLock(const TPulseClient &AClient)
    : FLoop(AClient.FLoop)
{
    pa_threaded_mainloop_lock(FLoop);
}

TPulseClient::TLock::~TLock()
{
    pa_threaded_mainloop_unlock(FLoop);
}

std::shared_ptr<TPulseClient> TPulseClient::Shared()
{
    static std::mutex guard;
    static std::weak_ptr<TPulseClient> current;
    const std::lock_guard lock(guard);
    if (std::shared_ptr<TPulseClient> client = current.lock(); client && !client->Broken())
        return client;
    std::shared_ptr<TPulseClient> client(new TPulseClient());
    current = client;
    return client;
}

TPulseClient::TPulseClient()
{
    FLoop = pa_threaded_mainloop_new();
    if (!FLoop)
        throw ESoundServerError(NoClient);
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
    pa_threaded_mainloop_stop(FLoop);
    if (FContext) {
        pa_context_set_state_callback(FContext, nullptr, nullptr);
        pa_context_set_subscribe_callback(FContext, nullptr, nullptr);
        pa_context_disconnect(FContext);
        pa_context_unref(FContext);
        FContext = nullptr;
    }
    pa_threaded_mainloop_free(FLoop);
    FLoop = nullptr;
}

void TPulseClient::Connect()
{
    FContext = pa_context_new(pa_threaded_mainloop_get_api(FLoop), "Tonara");
    if (!FContext)
        throw ESoundServerError(NoClient);
    pa_context_set_state_callback(FContext, &TPulseClient::OnContextState, this);
    pa_context_set_subscribe_callback(FContext, &TPulseClient::OnDeviceEvent, this);
    if (pa_context_connect(FContext, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
        Raise(QString(), "connection");
    if (pa_threaded_mainloop_start(FLoop) < 0)
        throw ESoundServerError(NoClient);
    const TLock lock(*this);
    Wait([this] {
        const pa_context_state_t state = pa_context_get_state(FContext);
        if (!PA_CONTEXT_IS_GOOD(state))
            Raise(QString(), "connection");
        return state == PA_CONTEXT_READY;
    });
    // Inputs only: an output that goes away ends its stream, which says so itself.
    const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE);
    WaitFor(pa_context_subscribe(FContext, mask, nullptr, nullptr));
    FReady = true;
}

bool TPulseClient::Broken() const
{
    const TLock lock(*this);
    return !PA_CONTEXT_IS_GOOD(pa_context_get_state(FContext));
}

void TPulseClient::WaitUntilReady(pa_stream *AStream, const QString &ADevice, const char *AKind)
{
    Wait([&] {
        const pa_stream_state_t state = pa_stream_get_state(AStream);
        if (!PA_STREAM_IS_GOOD(state))
            Raise(ADevice, AKind);
        return state == PA_STREAM_READY;
    });
}

void TPulseClient::WaitFor(pa_operation *AOperation, int ATimeoutMs)
{
    if (!AOperation)
        Raise(QString(), "request");
    // A request given up on is cancelled, so that its callback, which may point
    // into the waiting caller, never runs.
    const auto release = qScopeGuard([AOperation] {
        if (pa_operation_get_state(AOperation) == PA_OPERATION_RUNNING)
            pa_operation_cancel(AOperation);
        pa_operation_unref(AOperation);
    });
    pa_operation_set_state_callback(
        AOperation,
        [](pa_operation *, void *ALoop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(ALoop), 0); },
        FLoop);
    Wait([&] { return pa_operation_get_state(AOperation) != PA_OPERATION_RUNNING; }, ATimeoutMs);
    if (pa_operation_get_state(AOperation) == PA_OPERATION_CANCELLED)
        Raise(QString(), "request");
}

// With the lock held: waits until AReady (which may raise) says so, or the time is up.
void TPulseClient::Wait(const std::function<bool()> &AReady, int ATimeoutMs)
{
    TTimeout timeout{FLoop};
    pa_time_event *timer = pa_context_rttime_new(
        FContext, pa_rtclock_now() + pa_usec_t(ATimeoutMs) * PA_USEC_PER_MSEC,
        [](pa_mainloop_api *, pa_time_event *, const struct timeval *, void *ATimeout) {
            auto *timeout = static_cast<TTimeout *>(ATimeout);
            timeout->Over = true;
            pa_threaded_mainloop_signal(timeout->Loop, 0);
        },
        &timeout);
    if (!timer)
        throw ESoundServerError(NoClient);
    const auto freeTimer = qScopeGuard([&] { FreeTimer(timer); });
    while (!AReady()) {
        if (timeout.Over)
            throw ESoundServerError::NoAnswer();
        pa_threaded_mainloop_wait(FLoop);
    }
}

void TPulseClient::Signal()
{
    pa_threaded_mainloop_signal(FLoop, 0);
}

void TPulseClient::CloseStream(pa_stream *&AStream)
{
    if (!AStream)
        return;
    pa_stream_set_state_callback(AStream, nullptr, nullptr);
    pa_stream_set_read_callback(AStream, nullptr, nullptr);
    pa_stream_set_write_callback(AStream, nullptr, nullptr);
    pa_stream_set_underflow_callback(AStream, nullptr, nullptr);
    pa_stream_disconnect(AStream);
    pa_stream_unref(AStream);
    AStream = nullptr;
}

void TPulseClient::FreeTimer(pa_time_event *&ATimer) const
{
    if (!ATimer)
        return;
    pa_threaded_mainloop_get_api(FLoop)->time_free(ATimer);
    ATimer = nullptr;
}

QString TPulseClient::StreamError() const
{
    const int error = pa_context_errno(FContext);
    if (error == PA_ERR_CONNECTIONTERMINATED)
        return QStringLiteral("The sound server went away");
    return QString::fromUtf8(pa_strerror(error));
}

void TPulseClient::Raise(const QString &ADevice, const char *AKind) const
{
    throw ESoundServerError::OfStream(pa_context_errno(FContext), ADevice, AKind);
}

int TPulseClient::Listen(TListener AListener)
{
    const TLock lock(*this);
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
    for (const auto &[id, listener] : FListeners)
        listener(AChange, AIndex);
}

void TPulseClient::OnContextState(pa_context *AContext, void *ASelf)
{
    auto *self = static_cast<TPulseClient *>(ASelf);
    if (self->FReady && !PA_CONTEXT_IS_GOOD(pa_context_get_state(AContext)))
        self->Tell(TChange::ServerGone, PA_INVALID_INDEX);
    pa_threaded_mainloop_signal(self->FLoop, 0);
}

void TPulseClient::OnDeviceEvent(pa_context *, pa_subscription_event_type_t AEvent, uint32_t AIndex, void *ASelf)
{
    const int facility = AEvent & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const int type = AEvent & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (type == PA_SUBSCRIPTION_EVENT_CHANGE)
        return;
    const bool added = type == PA_SUBSCRIPTION_EVENT_NEW;
    auto *self = static_cast<TPulseClient *>(ASelf);
    if (facility == PA_SUBSCRIPTION_EVENT_SOURCE)
        self->Tell(added ? TChange::InputAdded : TChange::InputRemoved, AIndex);
}
