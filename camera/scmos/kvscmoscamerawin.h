#pragma once

#include "camera/scmos/kvscmoscamera.h"

// The sCMOS device manager on the platform's video-input layer. One
// process-wide instance, made by the control panel on first use.
class KVSCMOSCAMERAWIN : public KVSCMOSCAMERA
{
    Q_OBJECT

public:
    using KVSCMOSCAMERA::KVSCMOSCAMERA;

    // The maker's devices present now, in enumeration order; three product
    // lines are listed under the edition's model names.
    QVector<QPair<QString, QString>> enumerate() override;
    // A new device object for the path, null when the path names no device.
    KVSCMOSWIN* openDevice(const QString& devicePath) override;

    // The process-wide manager (made on first call, never deleted).
    static KVSCMOSCAMERAWIN* instance();
};
