/*
 * Builds shapes from a seeded random sequence and grabs a widget twice, with the paint memo on and
 * then off. For each shape, spreadShapes chooses the type and box, asks how many points complete
 * it, and has makeShape place them. One generator runs through the whole list, so a change to how
 * one shape draws its numbers moves all later ones.
 */
#include "canvaspaint.h"

#include <algorithm>

namespace kvtest {

int completePointCount(int type)
{
    // Polygons and curves take any number past the factory's fewest.
    switch (type) {
    case eShapePolygon: return 5;
    case eShapeCurve: return 12;
    default: return KvShapeFactory::pointCount(type);
    }
}

KvShape* makeShape(int type, const QRectF& box, int count, QRandomGenerator* rng)
{
    KvShape* s = KvMeasureManager::createShape(type);
    if (!s)
        return nullptr;
    for (int k = 0; k < count; ++k)
        s->setPoint(k, QPointF(box.left() + rng->bounded(box.width()), box.top() + rng->bounded(box.height())));
    if (type == eShapeScaleBar)
        KvMeasureManager::setScaleBarLength(s, box.width());
    if (type == eShapeText)
        s->setText(QStringLiteral("Label %1").arg(count));
    s->setShownItems(s->supportedItems());
    s->setSelected(false);
    s->setDirty();
    return s;
}

QList<KvShape*> spreadShapes(const QSizeF& size, int count, quint32 seed)
{
    QRandomGenerator rng(seed);
    QList<KvShape*> out;
    for (int i = 0; i < count; ++i) {
        int type = i % eShapeTypeCount;
        if (type == eShapeCalibration)
            type = eShapeArbLine;
        // In an image 1000 wide, shapes 0, 4, 8 and so on get boxes 900 wide; the others get
        // min(200, 150) = 150.
        const double w = (i % 4 == 0) ? size.width() * 0.9 : std::min(size.width() * 0.2, 150.0);
        const double h = (i % 4 == 0) ? size.height() * 0.9 : std::min(size.height() * 0.2, 150.0);
        // The corner stays below size minus box, so the box never leaves the image: a 900 wide box
        // in 1000 starts between 0 and 100.
        const QRectF box(rng.bounded(size.width() - w), rng.bounded(size.height() - h), w, h);
        KvShape* s = makeShape(type, box, completePointCount(type), &rng);
        s->setPenWidth(i % 3);
        s->setSelected(i % 3 == 0);
        out << s;
    }
    return out;
}

TwoPaints paintBothWays(QWidget* widget, const QRect& area)
{
    TwoPaints out;
    // A size of (-1, -1) tells grab() to take the whole widget.
    out.kept = widget->grab(area.isEmpty() ? QRect(QPoint(0, 0), QSize(-1, -1)) : area).toImage();
    KvPaintMemo::setEnabled(false);
    out.full = widget->grab(area.isEmpty() ? QRect(QPoint(0, 0), QSize(-1, -1)) : area).toImage();
    KvPaintMemo::setEnabled(true);
    return out;
}

} // namespace kvtest
