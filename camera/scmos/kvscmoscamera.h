#pragma once

#include <QObject>
#include <QPair>
#include <QString>
#include <QVector>

class KVSCMOSWIN;

// The sCMOS device manager: lists the maker's video-input devices as
// (device path, display name) pairs and opens one by its path.
class KVSCMOSCAMERA : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QVector<QPair<QString, QString>> enumerate() = 0;
    virtual KVSCMOSWIN* openDevice(const QString& devicePath) = 0;

signals:
    void scmosHotPlug(QString str);

public slots:
    // Device arrival and removal reach the control panel through the main
    // window's device notice; nothing is done here.
    virtual void onUVCCamHotplug(QVector<QString> added, QVector<QString> removed);
};
