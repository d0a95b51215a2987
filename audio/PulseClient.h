#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <pulse/def.h>

struct pa_context;
struct pa_operation;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;

// The one connection of this process to the sound server, with its own event
// thread: every stream, device list and module goes through it. It is made on
// first use and lives while someone holds it; a connection the server broke
// is replaced at the next Shared(). Every wait is bounded: a hung server must
// not hang the caller.
class TPulseClient
{
public:
    // Holds the event thread off while the owner uses the context or a stream.
    // Callbacks run with it held, so once a stream's callbacks are cleared
    // under it, none of them runs any more.
    class TLock
    {
    public:
        explicit TLock(const TPulseClient &AClient);
        ~TLock();
        TLock(const TLock &) = delete;
        TLock &operator=(const TLock &) = delete;

    private:
        pa_threaded_mainloop *FLoop;
    };

    // What a listener is told, on the event thread with the lock held.
    enum class TChange { InputAdded, InputRemoved, ServerGone };
    using TListener = std::function<void(TChange AChange, uint32_t AIndex)>;

    // The connection, made and waited for when there is none or the last one
    // broke. Raises ESoundServerError. Never from a callback of the server.
    static std::shared_ptr<TPulseClient> Shared();
    ~TPulseClient();
    TPulseClient(const TPulseClient &) = delete;
    TPulseClient &operator=(const TPulseClient &) = delete;

    static constexpr int AnswerTimeoutMs = 5000;

    pa_context *Context() const { return FContext; }
    // With the lock held: waits until AStream is ready. Raises
    // ESoundServerError, naming ADevice, an AKind such as "input device".
    void WaitUntilReady(pa_stream *AStream, const QString &ADevice, const char *AKind);
    // With the lock held: waits until AOperation (null: it could not be sent)
    // is done, ATimeoutMs at most, and lets go of it. Raises ESoundServerError.
    void WaitFor(pa_operation *AOperation, int ATimeoutMs = AnswerTimeoutMs);
    // With the lock held, from a callback: wakes a wait.
    void Signal();
    // With the lock held: disconnects and lets go of AStream (null
    // afterwards), its callbacks first, since a disconnect calls them at once.
    static void CloseStream(pa_stream *&AStream);
    // With the lock held: lets go of a timer made with pa_context_rttime_new
    // (null afterwards); it never fires after this.
    void FreeTimer(pa_time_event *&ATimer) const;
    // The reason the last request failed, in plain words.
    QString StreamError() const;
    // Raises the error of the last request as ESoundServerError.
    [[noreturn]] void Raise(const QString &ADevice, const char *AKind) const;

    // Calls AListener for every input added or removed and when the server
    // goes; the id is for Unlisten, after which it is never called again.
    int Listen(TListener AListener);
    void Unlisten(int AId);

private:
    pa_threaded_mainloop *FLoop = nullptr;
    pa_context *FContext = nullptr;
    bool FReady = false;
    std::map<int, TListener> FListeners; // under the lock
    int FNextListener = 0;

    TPulseClient();
    void Connect();
    void Free();
    void Wait(const std::function<bool()> &AReady, int ATimeoutMs = AnswerTimeoutMs);
    void Tell(TChange AChange, uint32_t AIndex);
    bool Broken() const;
    static void OnContextState(pa_context *AContext, void *ASelf);
    static void OnDeviceEvent(pa_context *AContext, pa_subscription_event_type_t AEvent, uint32_t AIndex, void *ASelf);
};
