#pragma once

#include <QMetaType>
#include <QString>

// One entry of the camera list: the camera kind (0 the no-camera
// placeholder, 1 USB, 2 network, 3 sCMOS), the name shown and the index into
// that kind's device table.
struct KVCamList
{
    int kind = 0;
    QString name;
    int index = 0;
};

Q_DECLARE_METATYPE(KVCamList)
