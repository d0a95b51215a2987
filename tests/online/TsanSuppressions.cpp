// ThreadSanitizer reads these at start. glibc's tzset guards its state with a
// lock of its own that ThreadSanitizer cannot see, so two threads formatting
// local dates (the check writes today's date) look like a race there. The
// same for libstdc++'s stop_callback: the requesting thread's id is written
// before the callback leaves the list and read only after that, under the
// stop state's own lock (its source says so), which ThreadSanitizer misreads.
extern "C" const char *__tsan_default_suppressions()
{
    return "race:tzset_internal\n"
           "race:std::stop_token::_Stop_state_t::_M_remove_callback\n";
}
