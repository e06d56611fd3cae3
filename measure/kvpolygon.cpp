/*
 * Treats its points as a closed outline and works out perimeter, area, hit bands and drawing from
 * the same vertices. The closing edge is never stored: the loops wrap the index with a modulo, and
 * drawPolygon closes the outline itself. With fewer than two points the measures return -1 and
 * nothing is drawn.
 */
#include "measure/kvpolygon.h"

#include <QPainter>
#include <QPolygonF>
#include <cmath>

#include "measure/shapegeometry.h"

KvPolygon::KvPolygon()
    : KvShape(eShapePolygon)
{
    m_supportedItems = eLabelPerimeter | eLabelArea;
    m_shownItems = eLabelPerimeter | eLabelArea;
}

bool KvPolygon::hitTest(const QPointF& p)
{
    return m_points.size() > 1 && KvShape::hitTest(p);
}

// Area on line 0, perimeter above it.
QList<QPair<int, int>> KvPolygon::labelLines() const
{
    QList<QPair<int, int>> lines;
    if (m_shownItems & eLabelArea)
        lines << qMakePair(int(eLineArea), 0);
    if (m_shownItems & eLabelPerimeter)
        lines << qMakePair(int(eLinePerimeter), 0);
    return lines;
}

QRectF KvPolygon::labelRect() const
{
    return complete() ? labelLinesRect(labelLines()) : QRectF();
}

QPointF KvPolygon::labelAnchor() const
{
    return complete() ? m_points[0] : QPointF(0, 0);
}

KvHitArea KvPolygon::hitRegion(int t) const
{
    KvHitArea area;
    if (!complete())
        return area;
    const int n = m_points.size();
    // Only the edges get bands; the interior is not added to the region.
    for (int i = 0; i < n; ++i)
        area += lineBand(m_points[i], m_points[(i + 1) % n], t);
    return area;
}

double KvPolygon::perimeter() const
{
    if (!complete())
        return -1;
    double sum = 0;
    const int n = m_points.size();
    for (int i = 0; i < n; ++i)
        sum += ShapeGeometry::distance(m_points[i], m_points[(i + 1) % n]);
    return sum;
}

// Half the absolute sum of the cross products of consecutive vertices.
double KvPolygon::area() const
{
    if (!complete())
        return -1;
    double sum = 0;
    const int n = m_points.size();
    for (int i = 0; i < n; ++i) {
        const QPointF& a = m_points[i];
        const QPointF& b = m_points[(i + 1) % n];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    // The sign depends on the direction in which the vertices run, hence the absolute value. For
    // (0,0), (4,0), (4,3) the products are 0, 12 and 0, giving an area of 6.
    return std::abs(sum) / 2;
}

void KvPolygon::paint(QPainter* painter)
{
    if (!complete())
        return;
    QPolygonF outline(QVector<QPointF>(m_points.begin(), m_points.end()));
    outline.translate(paintOffset());
    painter->drawPolygon(outline, Qt::OddEvenFill);
    paintLabelLines(painter, labelLines());
}
