#include "audio/SoundDeviceWatch.h"

TSoundDeviceWatch::TSoundDeviceWatch(QObject *AParent)
    : QObject(AParent)
    , FClient(TPulseClient::Shared())
{
    // Called on the server's event thread: handed over to this object's own.
    FListener = FClient->Listen([this](TPulseClient::TChange AChange, uint32_t AIndex) {
        QMetaObject::invokeMethod(
            this, [this, AChange, AIndex] { Tell(AChange, AIndex); }, Qt::QueuedConnection);
    });
}

// Once unlistened, nothing more is posted; what was posted goes with the object.
TSoundDeviceWatch::~TSoundDeviceWatch()
{
    FClient->Unlisten(FListener);
}

void TSoundDeviceWatch::Tell(TPulseClient::TChange AChange, quint32 AIndex)
{
    switch (AChange) {
    case TPulseClient::TChange::InputRemoved:
        emit InputRemoved(AIndex);
        break;
    case TPulseClient::TChange::ServerGone:
        emit ServerGone();
        return;
    default:
        break;
    }
    emit DevicesChanged();
}
