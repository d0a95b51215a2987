#pragma once

#include <cstdio>

// Prints the machine's load average: figures of a shared machine mean little without it.
inline void PrintLoadAverage()
{
    std::FILE *load = std::fopen("/proc/loadavg", "r");
    char text[64] = {};
    if (load && std::fgets(text, sizeof text, load))
        std::printf("load average at the start: %s", text);
    if (load)
        std::fclose(load);
}
