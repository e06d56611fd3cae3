/*
 * Supplies the measurement list's captions, as translated text or fixed English words, and maps a
 * translated caption back to an editor kind. measureListColumns() places the value names between
 * the leading and the trailing columns.
 */
#include "base/measurenames.h"

#include "base/texttable.h"

namespace {
// Entry i here and entry i of kValueWords name the same column, so both tables must change
// together.
const char* const kValueIds[12] = { "ids_label", "ids_text", "ids_sheet2", "ids_sheet7", "ids_sheet8", "ids_sheet3",
                                    "ids_perimeter", "ids_sheet4", "ids_sheet5", "ids_angle", "ids_sheet9", "ids_width" };
const char* const kValueWords[12] = { "Label", "Text", "Center", "Start", "End", "Diameter",
                                      "Perimeter", "Area", "Length", "Angle", "Distance", "Width" };
} // namespace

QStringList measureValueNames(bool translated)
{
    QStringList names;
    for (int i = 0; i < 12; ++i)
        names << (translated ? textById(kValueIds[i]) : QString::fromLatin1(kValueWords[i]));
    return names;
}

QStringList measureListColumns(bool translated)
{
    QStringList cols;
    if (translated)
        cols << textById("ids_layer0") << textById("ids_lock") << textById("ids_type") << textById("ids_name");
    else
        cols << "Visible" << "Lock" << "Type" << "Name";
    // 4 leading, 12 value and 3 trailing columns make the 19.
    cols << measureValueNames(translated);
    if (translated)
        cols << textById("ids_linewidth") << textById("ids_linecolor") << textById("ids_linestyle");
    else
        cols << "LineWidth" << "LineColor" << "LineStyle";
    return cols;
}

int propertyColumnIndex(const QString& caption)
{
    struct Kind
    {
        const char* id;
        int kind;
    };
    static const Kind kinds[] = {
        { "ids_layer0", 0 }, { "ids_lock", 1 }, { "ids_label", 2 }, { "ids_linewidth", 3 },
        { "ids_linecolor", 4 }, { "ids_linestyle", 5 }, { "ids_text", 7 }, { "ids_type", 6 },
        { "ids_name", 6 }, { "ids_sheet2", 9 }, { "ids_sheet7", 9 }, { "ids_sheet8", 9 },
    };
    // The first match wins if two ids have the same translation. Captions are compared as text in
    // the current language, so an untranslated word may not match.
    for (const Kind& k : kinds)
        if (caption == textById(k.id))
            return k.kind;
    // Captions not in the table, such as that of ids_perimeter, are numbers.
    return 8;
}
