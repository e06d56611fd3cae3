#pragma once

#include <QObject>

// An open sCMOS device as its camera sees it: frames leave through
// imageCome, emitted on the device's streaming thread; data is valid only
// until the signal returns.
class KvSCMOS : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void imageCome(void* data, int w, int h);
};
