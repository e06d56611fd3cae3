#include "measure/kvtext.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

KvText::KvText()
    : KvShape(eShapeText)
{
}

void KvText::setText(const QString& text)
{
    m_text = text;
    m_dirty = true;
}

QRectF KvText::box() const
{
    if (m_points.size() < 2)
        return QRectF();
    return QRectF(m_points[0], m_points[1]).normalized();
}

QList<QRectF> KvText::handleRects()
{
    m_handleRects.clear();
    if (m_points.size() < 2)
        return m_handleRects;
    const double x0 = m_points[0].x(), y0 = m_points[0].y();
    const double x1 = m_points[1].x(), y1 = m_points[1].y();
    const double xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
    // Same order as the manager's resize by handle index.
    const QPointF centres[8] = {{x0, y0}, {x0, ym}, {x0, y1}, {xm, y0},
                                {xm, y1}, {x1, y0}, {x1, ym}, {x1, y1}};
    for (const QPointF& c : centres)
        m_handleRects.append(handleSquare(c));
    return m_handleRects;
}

QRegion KvText::hitRegion(int t) const
{
    const QRectF b = box();
    if (m_points.size() < 2)
        return QRegion();
    const QPoint tl(int(std::floor(b.left())) - t, int(std::floor(b.top())) - t);
    const QPoint br(int(std::ceil(b.right())) + t, int(std::ceil(b.bottom())) + t);
    return QRegion(QRect(tl, br));
}

bool KvText::hitTest(const QPointF& p)
{
    return m_points.size() > 1 && KvShape::hitTest(p);
}

void KvText::paint(QPainter* painter)
{
    if (!painter || m_points.size() < 2 || m_text.isEmpty())
        return;
    const QRectF b = box();
    const QFontMetricsF fm(painter->font());
    const QString shown = fm.elidedText(m_text, Qt::ElideRight, int(b.width()), Qt::TextShowMnemonic);
    if (shown.isEmpty())
        return;
    painter->drawText(b.translated(paintOffset()), Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, shown);
}
