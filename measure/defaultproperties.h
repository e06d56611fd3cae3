#pragma once

#include <QList>

#include "base/defaultproperty.h"

// The built-in pens of the 25 shape types 0 to 24: width 0, solid, the
// type's built-in colour.
QList<DefaultProperty> builtInDefaultProperties();

// A pen as stored settings may hold it, brought into range: width 0 to 8,
// style 0 to 4 (else solid), an invalid colour replaced by the type's
// built-in one (red for types without one).
DefaultProperty checkedDefaultProperty(const DefaultProperty& pen, int type);
