/*
 * Opens libpulse by its run-time name and fills the function pointer fields of the single library
 * object, one symbol at a time. It throws ESoundServerError when the library will not load or a
 * symbol is missing. Get builds that object through a function-local static, so threads calling it
 * first at the same time share one construction.
 */
#include "audio/PulseLibrary.h"

#include "audio/SoundServerError.h"

const TPulseLibrary &TPulseLibrary::Get()
{
    // A failed load raises here and is tried again by the next use.
    static const TPulseLibrary library;
    return library;
}

// Construction is all or nothing: the first failure throws, and since this is a static's
// initialiser nothing is kept, so a library that Get returns has every field set.
TPulseLibrary::TPulseLibrary()
    : FLibrary("libpulse.so.0") // the run-time name of the libpulse this program is built against
{
    // The message names the library and carries the loader's own error text.
    if (!FLibrary.IsLoaded())
        throw ESoundServerError("Sound needs the PulseAudio client library, which cannot be loaded (" +
                                FLibrary.Soname() + ": " + FLibrary.Error() + ").");
    // Each field declared in the header needs its line here; one left out would stay null for the
    // life of the program.
    Resolve(ContextConnect, "pa_context_connect");
    Resolve(ContextDisconnect, "pa_context_disconnect");
    Resolve(ContextErrno, "pa_context_errno");
    Resolve(ContextGetServerInfo, "pa_context_get_server_info");
    Resolve(ContextGetSinkInfoList, "pa_context_get_sink_info_list");
    Resolve(ContextGetSourceInfoList, "pa_context_get_source_info_list");
    Resolve(ContextGetState, "pa_context_get_state");
    Resolve(ContextLoadModule, "pa_context_load_module");
    Resolve(ContextNew, "pa_context_new");
    Resolve(ContextRttimeNew, "pa_context_rttime_new");
    Resolve(ContextRttimeRestart, "pa_context_rttime_restart");
    Resolve(ContextSetStateCallback, "pa_context_set_state_callback");
    Resolve(ContextSetSubscribeCallback, "pa_context_set_subscribe_callback");
    Resolve(ContextSubscribe, "pa_context_subscribe");
    Resolve(ContextUnloadModule, "pa_context_unload_module");
    Resolve(ContextUnref, "pa_context_unref");
    Resolve(OperationCancel, "pa_operation_cancel");
    Resolve(OperationGetState, "pa_operation_get_state");
    Resolve(OperationSetStateCallback, "pa_operation_set_state_callback");
    Resolve(OperationUnref, "pa_operation_unref");
    Resolve(ProplistGets, "pa_proplist_gets");
    Resolve(RtclockNow, "pa_rtclock_now");
    Resolve(StreamBeginWrite, "pa_stream_begin_write");
    Resolve(StreamCancelWrite, "pa_stream_cancel_write");
    Resolve(StreamConnectPlayback, "pa_stream_connect_playback");
    Resolve(StreamConnectRecord, "pa_stream_connect_record");
    Resolve(StreamDisconnect, "pa_stream_disconnect");
    Resolve(StreamDrain, "pa_stream_drain");
    Resolve(StreamDrop, "pa_stream_drop");
    Resolve(StreamGetBufferAttr, "pa_stream_get_buffer_attr");
    Resolve(StreamGetLatency, "pa_stream_get_latency");
    Resolve(StreamGetState, "pa_stream_get_state");
    Resolve(StreamGetTime, "pa_stream_get_time");
    Resolve(StreamNew, "pa_stream_new");
    Resolve(StreamPeek, "pa_stream_peek");
    Resolve(StreamReadableSize, "pa_stream_readable_size");
    Resolve(StreamSetReadCallback, "pa_stream_set_read_callback");
    Resolve(StreamSetStateCallback, "pa_stream_set_state_callback");
    Resolve(StreamSetUnderflowCallback, "pa_stream_set_underflow_callback");
    Resolve(StreamSetWriteCallback, "pa_stream_set_write_callback");
    Resolve(StreamUnref, "pa_stream_unref");
    Resolve(StreamWritableSize, "pa_stream_writable_size");
    Resolve(StreamWrite, "pa_stream_write");
    Resolve(Strerror, "pa_strerror");
    Resolve(ThreadedMainloopFree, "pa_threaded_mainloop_free");
    Resolve(ThreadedMainloopGetApi, "pa_threaded_mainloop_get_api");
    Resolve(ThreadedMainloopLock, "pa_threaded_mainloop_lock");
    Resolve(ThreadedMainloopNew, "pa_threaded_mainloop_new");
    Resolve(ThreadedMainloopSignal, "pa_threaded_mainloop_signal");
    Resolve(ThreadedMainloopStart, "pa_threaded_mainloop_start");
    Resolve(ThreadedMainloopStop, "pa_threaded_mainloop_stop");
    Resolve(ThreadedMainloopUnlock, "pa_threaded_mainloop_unlock");
    Resolve(ThreadedMainloopWait, "pa_threaded_mainloop_wait");
}

// F is the field's own pointer type, passed by reference to the platform library's Resolve to be
// filled.
template <class F> void TPulseLibrary::Resolve(F &AFunction, const char *AName)
{
    // A missing symbol is reported as a library too old for this program.
    if (!FLibrary.Resolve(AFunction, AName))
        throw ESoundServerError(FLibrary.Soname() + " lacks " + AName + ": it is older than this program needs.");
}
