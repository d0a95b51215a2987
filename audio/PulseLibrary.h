/*
 * Declares one pointer per libpulse function the audio layer calls, typed with decltype from the
 * libpulse headers so every call is checked against the real signature. The code behind them is
 * found at run time instead. The private constructor fills them, and Get hands out the only
 * instance. Pulse() is the short form every caller uses, so the first Pulse() in the process loads
 * the library and may throw.
 */
#pragma once

#include "platform/SharedLibrary.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/operation.h>
#include <pulse/proplist.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

// libpulse, loaded when the first stream, device list or module needs the
// sound server rather than with the program: with the codec libraries its
// common part links, it is a dozen libraries that every start paid for though
// the main window plays nothing until asked. The functions the audio layer
// calls, resolved once.
class TPulseLibrary
{
public:
    // Loads it the first time, from whichever thread asks first. Raises
    // ESoundServerError when it cannot be loaded or lacks a function.
    static const TPulseLibrary &Get();

    // Each field starts null and is set by the constructor; callers never test for null, because
    // Get only returns once all of them are resolved.
    decltype(&::pa_context_connect) ContextConnect = nullptr;
    decltype(&::pa_context_disconnect) ContextDisconnect = nullptr;
    decltype(&::pa_context_errno) ContextErrno = nullptr;
    decltype(&::pa_context_get_server_info) ContextGetServerInfo = nullptr;
    decltype(&::pa_context_get_sink_info_list) ContextGetSinkInfoList = nullptr;
    decltype(&::pa_context_get_source_info_list) ContextGetSourceInfoList = nullptr;
    decltype(&::pa_context_get_state) ContextGetState = nullptr;
    decltype(&::pa_context_load_module) ContextLoadModule = nullptr;
    decltype(&::pa_context_new) ContextNew = nullptr;
    // Takes an absolute time on the RtclockNow clock; Wait passes now plus its timeout in
    // microseconds.
    decltype(&::pa_context_rttime_new) ContextRttimeNew = nullptr;
    decltype(&::pa_context_rttime_restart) ContextRttimeRestart = nullptr;
    decltype(&::pa_context_set_state_callback) ContextSetStateCallback = nullptr;
    decltype(&::pa_context_set_subscribe_callback) ContextSetSubscribeCallback = nullptr;
    decltype(&::pa_context_subscribe) ContextSubscribe = nullptr;
    decltype(&::pa_context_unload_module) ContextUnloadModule = nullptr;
    decltype(&::pa_context_unref) ContextUnref = nullptr;
    // WaitFor uses both when giving up: cancelling keeps the callback from running, and unref lets
    // go of the reference.
    decltype(&::pa_operation_cancel) OperationCancel = nullptr;
    decltype(&::pa_operation_get_state) OperationGetState = nullptr;
    decltype(&::pa_operation_set_state_callback) OperationSetStateCallback = nullptr;
    decltype(&::pa_operation_unref) OperationUnref = nullptr;
    decltype(&::pa_proplist_gets) ProplistGets = nullptr;
    decltype(&::pa_rtclock_now) RtclockNow = nullptr;
    decltype(&::pa_stream_begin_write) StreamBeginWrite = nullptr;
    decltype(&::pa_stream_cancel_write) StreamCancelWrite = nullptr;
    decltype(&::pa_stream_connect_playback) StreamConnectPlayback = nullptr;
    decltype(&::pa_stream_connect_record) StreamConnectRecord = nullptr;
    decltype(&::pa_stream_disconnect) StreamDisconnect = nullptr;
    decltype(&::pa_stream_drain) StreamDrain = nullptr;
    decltype(&::pa_stream_drop) StreamDrop = nullptr;
    decltype(&::pa_stream_get_buffer_attr) StreamGetBufferAttr = nullptr;
    decltype(&::pa_stream_get_latency) StreamGetLatency = nullptr;
    decltype(&::pa_stream_get_state) StreamGetState = nullptr;
    decltype(&::pa_stream_get_time) StreamGetTime = nullptr;
    decltype(&::pa_stream_new) StreamNew = nullptr;
    decltype(&::pa_stream_peek) StreamPeek = nullptr;
    decltype(&::pa_stream_readable_size) StreamReadableSize = nullptr;
    decltype(&::pa_stream_set_read_callback) StreamSetReadCallback = nullptr;
    decltype(&::pa_stream_set_state_callback) StreamSetStateCallback = nullptr;
    decltype(&::pa_stream_set_underflow_callback) StreamSetUnderflowCallback = nullptr;
    decltype(&::pa_stream_set_write_callback) StreamSetWriteCallback = nullptr;
    decltype(&::pa_stream_unref) StreamUnref = nullptr;
    decltype(&::pa_stream_writable_size) StreamWritableSize = nullptr;
    decltype(&::pa_stream_write) StreamWrite = nullptr;
    decltype(&::pa_strerror) Strerror = nullptr;
    decltype(&::pa_threaded_mainloop_free) ThreadedMainloopFree = nullptr;
    decltype(&::pa_threaded_mainloop_get_api) ThreadedMainloopGetApi = nullptr;
    // Lock, Unlock, Wait and Signal are used together: Wait is called with the lock held and
    // releases it while it sleeps until a Signal.
    decltype(&::pa_threaded_mainloop_lock) ThreadedMainloopLock = nullptr;
    decltype(&::pa_threaded_mainloop_new) ThreadedMainloopNew = nullptr;
    decltype(&::pa_threaded_mainloop_signal) ThreadedMainloopSignal = nullptr;
    decltype(&::pa_threaded_mainloop_start) ThreadedMainloopStart = nullptr;
    decltype(&::pa_threaded_mainloop_stop) ThreadedMainloopStop = nullptr;
    decltype(&::pa_threaded_mainloop_unlock) ThreadedMainloopUnlock = nullptr;
    decltype(&::pa_threaded_mainloop_wait) ThreadedMainloopWait = nullptr;

private:
    // Private, so the only instance is the one Get makes.
    TPulseLibrary();
    template <class F> void Resolve(F &AFunction, const char *AName);

    // Stays open for the program's life, since every pointer above points into it.
    Platform::TSharedLibrary FLibrary;
};

// Short for the calls: Pulse().StreamNew(...).
inline const TPulseLibrary &Pulse()
{
    // Every call goes through Get's static; after the first success it returns the same object,
    // and while loading fails each call throws again.
    return TPulseLibrary::Get();
}
