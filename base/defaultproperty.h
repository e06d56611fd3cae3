#pragma once

#include <QColor>

// The pen that new shapes of one type start with.
struct DefaultProperty
{
    static constexpr int kMaxWidth = 8;
    static constexpr int kMaxStyle = 4;
    // One pen per shape type 0 to 24.
    static constexpr int kCount = 25;

    int width = 0; // 0 to 8
    int style = 0; // 0 solid, 1 dashed, 2 dotted, 3 dash-dot, 4 dash-dot-dot
    QColor color;
};
