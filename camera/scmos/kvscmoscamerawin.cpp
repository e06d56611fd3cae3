/*
 * Filters the platform's video inputs down to the maker's devices and turns a listed path back
 * into a device object. The path from enumerate() is the key that openDevice() parses, so callers
 * must pass it on unchanged. Opening only creates the object; its graph is built by start().
 */
#include "camera/scmos/kvscmoscamerawin.h"

#include "base/edition.h"
#include "camera/scmos/kvscmoswin.h"
#include "camera/scmos/scmosdeviceids.h"
#include "kvvideoinput.h"

KVSCMOSCAMERAWIN* KVSCMOSCAMERAWIN::instance()
{
    static KVSCMOSCAMERAWIN* manager = new KVSCMOSCAMERAWIN;
    return manager;
}

QVector<QPair<QString, QString>> KVSCMOSCAMERAWIN::enumerate()
{
    QVector<QPair<QString, QString>> list;
    std::vector<std::shared_ptr<kvvin::DeviceMoniker>> devices;
    // Tests for kOk, not just for an error, so any other success code also gives an empty list.
    if (kvvin::enumerateVideoInputs(&devices) != kvvin::kOk)
        return list;
    for (const auto& moniker : devices) {
        std::string path, friendly;
        // A device whose path or name cannot be read is skipped and the others are still listed.
        if (moniker->displayName(&path) < 0)
            continue;
        if (moniker->friendlyName(&friendly) < 0)
            continue;
        const QString devicePath = QString::fromStdString(path);
        if (!isMakerDevice(devicePath))
            continue;
        QString name = QString::fromStdString(friendly);
        // Only the shown name is replaced; the path stays as it was, so the entry can still be
        // opened.
        switch (editionModelOfPath(devicePath)) {
        case 'C': name = QString::fromUtf8(oemCameraModelC()); break;
        case 'B': name = QString::fromUtf8(oemCameraModelB()); break;
        case 'A': name = QString::fromUtf8(oemCameraModelA()); break;
        default: break;
        }
        list.append(qMakePair(devicePath, name));
    }
    return list;
}

KVSCMOSWIN* KVSCMOSCAMERAWIN::openDevice(const QString& devicePath)
{
    std::shared_ptr<kvvin::DeviceMoniker> moniker;
    if (kvvin::parseDisplayName(devicePath.toStdString(), &moniker) < 0 || !moniker)
        return nullptr;
    // The caller ends the object with close(), since its destructor is protected.
    return new KVSCMOSWIN(devicePath, std::move(moniker));
}

#include "moc_kvscmoscamerawin.cpp"
