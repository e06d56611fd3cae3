/*
 * Measures and draws a rectangle held as two opposite corners. The corners keep their drawing
 * order, so the methods use absolute differences or a normalized box. Until both exist, the
 * figures are -1, the rectangles are empty and nothing is painted. Label lines are listed once in
 * labelLines(), which serves both the label's box and its painting.
 */
#include "measure/kvrect.h"

#include <QPainter>
#include <cmath>

KvRect::KvRect()
    : KvShape(eShapeRect)
{
    m_supportedItems = eLabelPerimeter | eLabelArea | eLabelLengthWidth;
    m_shownItems = eLabelLengthWidth;
}

bool KvRect::hitTest(const QPointF& p)
{
    // The guard keeps the base from caching an empty hit region and clearing its dirty flag while
    // the second corner is missing.
    return m_points.size() > 1 && KvShape::hitTest(p);
}

QList<QRectF> KvRect::handleRects()
{
    return boxHandleRects();
}

// From line 0 upwards: area, perimeter, then height and above it width.
QList<QPair<int, int>> KvRect::labelLines() const
{
    QList<QPair<int, int>> lines;
    if (m_shownItems & eLabelArea)
        lines << qMakePair(int(eLineArea), 0);
    if (m_shownItems & eLabelPerimeter)
        lines << qMakePair(int(eLinePerimeter), 0);
    // Either flag brings both lines: eLineWidth prints height() and eLineLength prints length().
    if (m_shownItems & (eLabelLengthWidth | eLabelLength))
        lines << qMakePair(int(eLineWidth), 0) << qMakePair(int(eLineLength), 0);
    return lines;
}

QRectF KvRect::labelRect() const
{
    return complete() ? labelLinesRect(labelLines()) : QRectF();
}

QPointF KvRect::labelAnchor() const
{
    return complete() ? boxTopMiddle() : QPointF(0, 0);
}

KvHitArea KvRect::hitRegion(int t) const
{
    if (!complete())
        return KvHitArea();
    // For a 100 by 50 box and t = 5 the outer rectangle is 110 by 60 and the inner one 90 by 40.
    const QRectF box = QRectF(m_points[0], m_points[1]).normalized();
    return KvHitArea::frame(box.adjusted(-t, -t, t, t), box.adjusted(t, t, -t, -t));
}

double KvRect::length() const
{
    return complete() ? std::abs(m_points[1].x() - m_points[0].x()) : -1;
}

double KvRect::height() const
{
    return complete() ? std::abs(m_points[1].y() - m_points[0].y()) : -1;
}

QPointF KvRect::startPoint() const { return point(0); }
QPointF KvRect::endPoint() const { return point(1); }

// Corners (30,10) and (10,50) give length 20 and height 40, hence perimeter 120 and area 800.
double KvRect::perimeter() const
{
    return complete() ? 2 * (length() + height()) : -1;
}

double KvRect::area() const
{
    return complete() ? length() * height() : -1;
}

void KvRect::paint(QPainter* painter)
{
    if (!complete())
        return;
    painter->drawRect(QRectF(m_points[0], m_points[1]).normalized().translated(paintOffset()));
    paintLabelLines(painter, labelLines());
}
