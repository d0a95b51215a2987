#pragma once

namespace Platform {

// Ends the process with exit code ACode, once all of the program's own work is
// done and its objects are gone: standard output and error are flushed, and the
// libraries' exit-time destructors are not run: a library that tears down a
// connection in them while that connection's own thread may still be handling a
// message crashes now and then. Leak checking still runs in builds with LeakSanitizer; builds with
// ThreadSanitizer end through exit(), whose hook gives reports their exit code.
[[noreturn]] void EndProcess(int ACode);

} // namespace Platform
