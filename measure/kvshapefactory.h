#pragma once

class KvShape;

// The one table of shape classes by shape type. Every type has its row; a
// class whose header is missing or misspelt fails the build.
class KvShapeFactory
{
public:
    // A new shape of the type's class; null for a number outside the table.
    static KvShape* create(int type);
    // A deep copy in the shape's own class (its own data included); null
    // for null or a type outside the table.
    static KvShape* clone(const KvShape* shape);
    // True when the table makes shapes of this type.
    static bool canMake(int type);
    // The control points a whole shape of the type holds (polygon and
    // curve: the fewest, 2); 0 for a number outside the table.
    static int pointCount(int type);
};
