#pragma once

#include "cli/VoiceOptions.h"

#include <QString>

// tonara --live VOICE [--input SOURCE] [--to speakers|mic] [--also-speakers] [--mix FILE]:
// the microphone through the voice until stopped; no input files, nothing saved.
struct TLiveOptions
{
    // AVoice: the voice already taken from AArguments. Raises ECommandLineError
    // for options that cannot be carried out.
    static TLiveOptions Parse(const TCommandLineArguments &AArguments, const TVoiceOptions &AVoice);

    TVoiceOptions Voice;
    QString Input;               // the sound server's source; empty for its default
    bool ToMicrophone = false;   // to "Tonara Microphone" instead of the speakers
    bool AlsoToSpeakers = false; // --to mic: the speakers as well
    QString Mix;                 // a sound played into the output once, after the start

private:
    static bool ParseTarget(const QString &AText);
};
