/*
 * Measures, draws and hit-tests an open polyline of any number of points. Length and hit region
 * both walk the consecutive pairs of points, while the label hangs on the first point. Label and
 * drawing wait until there are two points.
 */
#include "measure/kvcurve.h"

#include <QPainter>
#include <QPolygonF>

#include "measure/shapegeometry.h"

KvCurve::KvCurve()
    : KvShape(eShapeCurve)
{
    m_supportedItems = eLabelLength;
    m_shownItems = eLabelLength;
}

bool KvCurve::hitTest(const QPointF& p)
{
    return m_points.size() > 1 && KvShape::hitTest(p);
}

// The end handles are drawn but cannot be grabbed.
bool KvCurve::hitHandle(const QPointF&) const
{
    return false;
}

// Only the two ends get squares, however many points the curve has; a curve of one point gets one
// square.
QList<QRectF> KvCurve::handleRects()
{
    m_handleRects.clear();
    if (!m_points.isEmpty())
        m_handleRects.append(handleSquare(m_points.first()));
    if (m_points.size() > 1)
        m_handleRects.append(handleSquare(m_points.last()));
    return m_handleRects;
}

QRectF KvCurve::labelRect() const
{
    if (!complete() || !(m_shownItems & eLabelLength))
        return QRectF();
    return labelLineRect(labelLine(eLineLength, 0), 0);
}

QPointF KvCurve::labelAnchor() const
{
    return complete() ? m_points[0] : QPointF(0, 0);
}

// One band per segment, so n points give n - 1 pieces and the cost of a hit test grows with the
// number of points.
KvHitArea KvCurve::hitRegion(int t) const
{
    KvHitArea area;
    for (int i = 1; i < m_points.size(); ++i)
        area += lineBand(m_points[i - 1], m_points[i], t);
    return area;
}

// With fewer than two points the loop does not run and the result is 0, not a negative marker.
double KvCurve::length() const
{
    double sum = 0;
    for (int i = 1; i < m_points.size(); ++i)
        sum += ShapeGeometry::distance(m_points[i - 1], m_points[i]);
    return sum;
}

void KvCurve::paint(QPainter* painter)
{
    if (!complete())
        return;
    QPolygonF line(QVector<QPointF>(m_points.begin(), m_points.end()));
    line.translate(paintOffset());
    painter->drawPolyline(line);
    if (m_shownItems & eLabelLength)
        paintLabelLines(painter, {qMakePair(int(eLineLength), 0)}, true);
}
