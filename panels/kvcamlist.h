#pragma once

#include <QMetaType>
#include <QString>

#include "camera/cameratypes.h"

// One entry of the camera list: the camera kind (an eCameraKind: the
// no-camera placeholder, USB, network or sCMOS, every sCMOS device listed as
// eScmosStandard), the name shown and the index into that kind's device table.
struct KVCamList
{
    eCameraKind kind = eCameraNone;
    QString name;
    int index = 0;
};

Q_DECLARE_METATYPE(KVCamList)
