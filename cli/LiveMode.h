#pragma once

struct TLiveOptions;

// "--live": the effect on the microphone, to the speakers or to "Tonara
// Microphone", until SIGINT or SIGTERM (exit 130 or 143) or until live voice
// stops by itself (exit 1, the reason on standard error). A --mix sound that
// cannot be loaded raises ECommandLineError before anything starts.
int RunLiveMode(const TLiveOptions &AOptions);
