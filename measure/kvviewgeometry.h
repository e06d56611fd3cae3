#pragma once

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QSizeF>

// The zoom and scroll arithmetic of the pages and canvases, free of widgets.
//
// A canvas shows its image so that the image point (scroll + offset) lies at
// the widget centre ((w - 1) / 2, (h - 1) / 2), offset being the image's
// centre pixel, and one image pixel covers `scale` widget pixels.
class KvViewGeometry
{
public:
    // The zoom-table index that fits content into canvas: the largest step
    // strictly below the fitting percentage, never above 100 %, 10 % when
    // none is below. -1 when the content is empty (nothing is to change).
    static int fitIndex(const QSize& content, const QSize& canvas);

    // The zoom-table index of a scale (1.0 = 100 %); the 100 % index when
    // the scale is no step of the table.
    static int scaleIndex(double scale);

    // One scroll bar's layout for an image extent seen through a canvas
    // extent at a scale. One bar step is 10 image pixels.
    struct Axis
    {
        bool shown = false;  // the image is larger than the visible extent
        int minimum = 0;     // -(d / 20), d being the hidden image extent
        int maximum = 0;
        int value = 0;       // the bar position of the given scroll offset
    };
    static Axis scrollAxis(int imageExtent, int canvasExtent, double scale, int scrollOffset);

    // The image point under a widget point, clamped to [0, bounds] (the
    // upper limit is one past the last pixel) and rounded to whole pixels.
    static QPointF mapToImage(const QPointF& widgetPoint, const QSize& widgetSize, double scale,
                              const QPoint& scroll, const QPoint& imageOffset, const QSizeF& bounds);

    // Where an image point lands in the widget (no clamping, no rounding).
    static QPointF mapToWidget(const QPointF& imagePoint, const QSize& widgetSize, double scale,
                               const QPoint& scroll, const QPoint& imageOffset);

    // The zoom-combo index after one wheel step over the pages: down for a
    // negative vertical turn, up for a positive one, within [0, count - 1].
    // A turn without vertical movement (a sideways tilt) keeps the index.
    static int wheelZoomIndex(int current, int count, int verticalDelta);

    // The widget centre the image is anchored to.
    static QPoint widgetCentre(const QSize& widgetSize);
    // The centre pixel of an image of that size.
    static QPoint imageCentre(const QSize& imageSize);
};
