#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stop_token>

// PostWithFallback (FormPost.h) made by the update check's program
// (CheckProgram.h) in a child process: the fields go to its standard input,
// the reply text comes back on its standard output. The same time limits,
// reply cap and certificate trust apply there; this side bounds the whole run
// once more and reads no more than such a reply can take. Raises EWebRequest
// when no reply came: the program missing, failing or killed, the time or the
// size exceeded, or AStop requested. The child never outlives the call: it is
// killed and reaped before the call returns or raises.
QString PostWithFallbackInChild(const QString &AAddress, const QStringList &AFields, std::stop_token AStop = {});

// The program's side. Its command line: the address (host[:port]/path), then
// TrustOption and a PEM file when the caller trusts one besides the system's
// store. Its input: each field in UTF-8 followed by a NUL character.
inline constexpr char TrustOption[] = "--trust";
QByteArray PackFields(const QStringList &AFields);
QStringList UnpackFields(const QByteArray &AData);
