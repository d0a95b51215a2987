#pragma once

#include "effects/Voice.h"

#include <QString>
#include <QStringList>

// The voices the user saved under a name: one voice file each in a folder of
// their own (the data folder's "Voices"). A name may hold any character: the
// file's name is the name percent-encoded ('/', '.', '%' and the rest of
// what is not a letter, digit, blank, '-' or '_'), so no name reaches outside
// the folder or collides with another.
class TVoiceStore
{
public:
    explicit TVoiceStore(const QString &AFolder = DefaultFolder());

    // AppDataFolder's "Voices/", from the identity whether or not the data
    // folder was made yet.
    static QString DefaultFolder();

    // The saved voices' names, sorted without regard to letter case.
    QStringList Names() const;
    bool Contains(const QString &AName) const;
    // Raises EVoiceError when there is no such voice or its file is malformed.
    TVoice Load(const QString &AName) const;
    // Replaces a voice of that name; raises EVoiceError for an empty or
    // over-long name or a folder that cannot be written.
    void Save(const QString &AName, const TVoice &AVoice) const;
    // False when there was no such voice.
    bool Remove(const QString &AName) const;

    // The file of the voice AName (whether or not it exists).
    QString PathOf(const QString &AName) const;

private:
    QString FFolder;
};
