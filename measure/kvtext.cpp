#include "measure/kvtext.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

KvText::KvText()
    : KvShape(eShapeText)
    , m_text(QLatin1String(""))
{
}

void KvText::setText(const QString& text)
{
    // Never null: the results table and the property dialog offer the text
    // of every shape whose text is not null, an empty one included.
    m_text = text.isNull() ? QString(QLatin1String("")) : text;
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
    return boxHandleRects();
}

KvHitArea KvText::hitRegion(int t) const
{
    const QRectF b = box();
    if (m_points.size() < 2)
        return KvHitArea();
    return KvHitArea::box(QRectF(QPointF(std::floor(b.left()) - t, std::floor(b.top()) - t),
                                 QPointF(std::ceil(b.right()) + t, std::ceil(b.bottom()) + t)));
}

bool KvText::hitTest(const QPointF& p)
{
    return m_points.size() > 1 && KvShape::hitTest(p);
}

void KvText::paint(QPainter* painter)
{
    if (!painter || m_points.size() < 2 || m_text.isEmpty())
        return;
    const QString shown = shownText();
    if (shown.isEmpty())
        return;
    painter->setFont(textFont());
    painter->drawText(box().translated(paintOffset()), Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic,
                      shown);
}

QFont KvText::textFont() const
{
    // The text belongs to the image like its box: its size is fixed in
    // image pixels (the labels' size at full zoom), so that it fits its
    // box at every zoom instead of growing as the view zooms out.
    QFont font = m_labelFont;
    font.setPointSizeF(20.0);
    return font;
}

QString KvText::shownText() const
{
    const QFontMetricsF fm(textFont());
    return fm.elidedText(m_text, Qt::ElideRight, box().width(), Qt::TextShowMnemonic);
}
