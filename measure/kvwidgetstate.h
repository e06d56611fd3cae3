#pragma once

#include <QSize>

// Process-wide state of the live canvas, GUI thread only: the size of its
// image and its zoom. The camera rectangles are limited and sized by them.
class KvWidgetState
{
public:
    static QSize liveImageSize();
    static void setLiveImageSize(const QSize& size);
    static double liveZoom();
    static void setLiveZoom(double zoom);
};
