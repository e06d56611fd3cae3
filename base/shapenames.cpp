/*
 * Turns a shape type number into its names through one table. The three functions share entry for
 * the range check; type and group names then pass through textOf to the text table, while short
 * names are taken from the row untranslated.
 */
#include "base/shapenames.h"

#include "base/texttable.h"

namespace {
struct ShapeNames
{
    const char* typeId;
    const char* groupId;
    const char* shortName;
};

// The row index is the shape type, so the order must not change, and the row count must agree with
// the bound in entry. Types 3 and 4 have type names of their own but share the group "ids_line"
// and the letter "L". Type 24 has no group; 25 and 26 have a group but no type name.
const ShapeNames kNames[27] = {
    { "ids_rect", "ids_rect", "R" },
    { "ids_ellipse", "ids_ellipse", "E" },
    { "ids_polygon", "ids_polygon", "Py" },
    { "ids_hline", "ids_line", "L" },
    { "ids_vline", "ids_line", "L" },
    { "ids_line", "ids_line", "L" },
    { "ids_arrow", "ids_arrow", "Ao" },
    { "ids_point", "ids_point", "Pt" },
    { "ids_angle3p", "ids_angle", "A" },
    { "ids_angle4p", "ids_angle", "A" },
    { "ids_parallel", "ids_parallel", "P" },
    { "ids_line4", "ids_line4", "P" },
    { "ids_vertical3p", "ids_vertical", "V" },
    { "ids_vertical4p", "ids_vertical", "V" },
    { "ids_circle", "ids_circle", "C" },
    { "ids_circle2", "ids_circle", "C" },
    { "ids_circle3", "ids_circle", "C" },
    { "ids_curve", "ids_curve", "Cv" },
    { "ids_annulus", "ids_annulus", "An" },
    { "ids_twocircles", "ids_twocircles", "Tc" },
    { "ids_twocircle2p", "ids_twocircles", "Tc" },
    { "ids_arc", "ids_arc", "Ar" },
    { "ids_text", "ids_text", "T" },
    { "ids_scalebar", "ids_scalebar", "S" },
    { "ids_calibrate", nullptr, "" },
    { nullptr, "ids_line", "L" },
    { nullptr, "ids_line", "L" },
};

// Gives null outside 0 to 26, which callers must test.
const ShapeNames* entry(int type)
{
    return type >= 0 && type < 27 ? &kNames[type] : nullptr;
}

QString textOf(const char* id)
{
    return id ? textById(id) : QString();
}
} // namespace

QString shapeTypeName(int type)
{
    const ShapeNames* e = entry(type);
    return e ? textOf(e->typeId) : QString();
}

QString shapeGroupName(int type)
{
    const ShapeNames* e = entry(type);
    return e ? textOf(e->groupId) : QString();
}

QString shapeShortName(int type)
{
    const ShapeNames* e = entry(type);
    return e ? QString::fromLatin1(e->shortName) : QString();
}
