#pragma once

#include <QColor>

// The built-in pen colour of a shape type (0 to 24); invalid for other types.
QColor defaultShapeColor(int type);
