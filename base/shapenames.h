#pragma once

#include <QString>

// Names of the shape types 0 to 26 (translated through the text table at
// every call). Types without a name give a null string.
QString shapeTypeName(int type);  // the default-property page's name
QString shapeGroupName(int type); // the results table's and CSV's "type"
QString shapeShortName(int type); // letter(s) of automatic shape names
