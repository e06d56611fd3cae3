/*
 * Uses the shape type as index into a table of colour names that QColor parses; types outside the
 * 25 entries are turned away first.
 */
#include "base/shapecolors.h"

QColor defaultShapeColor(int type)
{
    static const char* const names[25] = {
        "blue", "darkred", "darkgreen", "pink", "deeppink", "red", "brown", "green",
        "yellow", "gold", "orangered", "lightblue", "orangered", "lightblue", "green", "lime",
        "forestgreen", "black", "purple", "darkblue", "mediumblue", "purple", "red", "red", "red",
    };
    if (type < 0 || type >= 25)
        return QColor();
    return QColor(names[type]);
}
