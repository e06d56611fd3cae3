#pragma once
// The maker's USB ids as they appear in sCMOS device paths, and what they
// select: the kind (vendor convention) and the per-model register class.

#include <QString>

#include "camera/cameratypes.h"

// A model whose extension-unit conversions the driver knows.
enum class eSensorModel : int
{
    None, A, B, C, D, E, F, G, H, J,
};

// "vid_%04x&pid_%04x" of one pair, lower-case hexadecimal.
QString usbIdText(quint16 vendor, quint16 product);

// True when the path holds one of the maker's 77 ids (case-sensitive).
bool isMakerDevice(const QString& devicePath);

// 4, 5 or 6 for the three product lines with vendor conventions, else 3.
eCameraKind scmosKindOfPath(const QString& devicePath);

// The per-model class a path selects (first matching group), None when it
// is none of the known models.
eSensorModel sensorModelOfPath(const QString& devicePath);

// True for the two ids of the model whose last capability size is not offered.
bool dropsLastResolution(const QString& devicePath);

// Which edition model name a listed device shows: 'C' for the kind-4 id,
// 'B' for the first kind-5 id, 'A' for the second, 0 for its own name.
char editionModelOfPath(const QString& devicePath);
