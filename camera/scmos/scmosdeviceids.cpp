/*
 * Decides from the text of a USB device path which driver conventions a camera gets. Each lookup
 * builds a lower-case id string with usbIdText and searches the path for it, so a path with
 * upper-case ids matches nothing. isMakerDevice goes through the full id list, while the kind,
 * model and edition lookups test their own smaller sets and answer with a default when nothing
 * fits. The constant tables are the only shared state, so the lookups can be called in any order.
 */
#include "camera/scmos/scmosdeviceids.h"
#include "camera/cameratypes.h"

#include <iterator>

namespace {
constexpr quint16 kVendor = 0x2ca7;

// The maker id list: 77 (vendor, product) pairs, vendor first in each pair.
constexpr quint16 kMakerIds[154] = {
    // kind 4, kind 5 (2), kind 6 (14)
    kVendor, 0x1410, kVendor, 0x1510, kVendor, 0x1511,
    kVendor, 0x1610, kVendor, 0x1611, kVendor, 0x1612, kVendor, 0x1613, kVendor, 0x1614,
    kVendor, 0x1615, kVendor, 0x1616, kVendor, 0x1617, kVendor, 0x1618, kVendor, 0x1619,
    kVendor, 0x161a, kVendor, 0x161b, kVendor, 0x161c, kVendor, 0x161d,
    // the models with extension units (14)
    kVendor, 0x1301, kVendor, 0x1302, kVendor, 0x1303, kVendor, 0x1304, kVendor, 0x1305,
    kVendor, 0x1306, kVendor, 0x1307, kVendor, 0x1308, kVendor, 0x1309, kVendor, 0x130a,
    kVendor, 0x130b, kVendor, 0x130c, kVendor, 0x130d, kVendor, 0x130e,
    // standard sCMOS cameras (46)
    kVendor, 0x1200, kVendor, 0x1201, kVendor, 0x1202, kVendor, 0x1203, kVendor, 0x1204,
    kVendor, 0x1205, kVendor, 0x1206, kVendor, 0x1207, kVendor, 0x1208, kVendor, 0x1209,
    kVendor, 0x120a, kVendor, 0x120b, kVendor, 0x120c, kVendor, 0x120d, kVendor, 0x120e,
    kVendor, 0x120f, kVendor, 0x1210, kVendor, 0x1211, kVendor, 0x1212, kVendor, 0x1213,
    kVendor, 0x1214, kVendor, 0x1215, kVendor, 0x1216, kVendor, 0x1217, kVendor, 0x1218,
    kVendor, 0x1219, kVendor, 0x121a, kVendor, 0x121b, kVendor, 0x121c, kVendor, 0x121d,
    kVendor, 0x121e, kVendor, 0x121f, kVendor, 0x1220, kVendor, 0x1221, kVendor, 0x1222,
    kVendor, 0x1223, kVendor, 0x1224, kVendor, 0x1225, kVendor, 0x1226, kVendor, 0x1227,
    kVendor, 0x1228, kVendor, 0x1229, kVendor, 0x122a, kVendor, 0x122b, kVendor, 0x122c,
    kVendor, 0x122d,
};
static_assert(std::size(kMakerIds) == 154, "77 pairs");

constexpr quint16 kKind4Id = 0x1410;
// The order matters: editionModelOfPath maps the first id to 'B' and the second to 'A'.
constexpr quint16 kKind5Ids[] = {0x1510, 0x1511};
constexpr quint16 kKind6Ids[] = {0x1610, 0x1611, 0x1612, 0x1613, 0x1614, 0x1615, 0x1616,
                                 0x1617, 0x1618, 0x1619, 0x161a, 0x161b, 0x161c, 0x161d};

// count keeps the search off the unused second slot, whose 0 would otherwise be looked for as
// pid_0000.
struct ModelGroup
{
    quint16 ids[2];
    int count;
    eSensorModel model;
};
// In the order the groups are tried.
constexpr ModelGroup kModelGroups[] = {
    {{0x1301, 0}, 1, eSensorModel::F},      {{0x1302, 0x1303}, 2, eSensorModel::G},
    {{0x1304, 0x1305}, 2, eSensorModel::E}, {{0x1306, 0x1307}, 2, eSensorModel::C},
    {{0x1308, 0}, 1, eSensorModel::D},      {{0x1309, 0x130a}, 2, eSensorModel::H},
    {{0x130b, 0}, 1, eSensorModel::A},      {{0x130c, 0x130d}, 2, eSensorModel::J},
    {{0x130e, 0}, 1, eSensorModel::B},
};

bool pathHas(const QString& path, quint16 product)
{
    return path.contains(usbIdText(kVendor, product), Qt::CaseSensitive);
}
} // namespace

// Both numbers are padded with zeros to four digits, so 0x2ca7 and 0x1302 give vid_2ca7&pid_1302.
QString usbIdText(quint16 vendor, quint16 product)
{
    return QStringLiteral("vid_%1&pid_%2")
        .arg(vendor, 4, 16, QLatin1Char('0'))
        .arg(product, 4, 16, QLatin1Char('0'));
}

bool isMakerDevice(const QString& devicePath)
{
    // Steps from pair to pair; the i + 1 bound keeps the product index inside the array.
    for (size_t i = 0; i + 1 < std::size(kMakerIds); i += 2)
        if (devicePath.contains(usbIdText(kMakerIds[i], kMakerIds[i + 1]), Qt::CaseSensitive))
            return true;
    return false;
}

// The fallback also covers the ids with extension units and the paths of other makers, so
// eScmosStandard does not imply that isMakerDevice is true.
eCameraKind scmosKindOfPath(const QString& devicePath)
{
    if (pathHas(devicePath, kKind4Id))
        return eScmosSelector;
    for (quint16 id : kKind5Ids)
        if (pathHas(devicePath, id))
            return eScmosRegister5;
    for (quint16 id : kKind6Ids)
        if (pathHas(devicePath, id))
            return eScmosRegister6;
    return eScmosStandard;
}

eSensorModel sensorModelOfPath(const QString& devicePath)
{
    for (const ModelGroup& g : kModelGroups)
        for (int i = 0; i < g.count; ++i)
            if (pathHas(devicePath, g.ids[i]))
                return g.model;
    return eSensorModel::None;
}

// Both ids form the model G group in kModelGroups; a new id of that model has to be added here
// separately.
bool dropsLastResolution(const QString& devicePath)
{
    return pathHas(devicePath, 0x1302) || pathHas(devicePath, 0x1303);
}

// Kind-6 ids are not tested and so give 0, like an unrelated path.
char editionModelOfPath(const QString& devicePath)
{
    if (pathHas(devicePath, kKind4Id))
        return 'C';
    if (pathHas(devicePath, kKind5Ids[0]))
        return 'B';
    if (pathHas(devicePath, kKind5Ids[1]))
        return 'A';
    return 0;
}
