#pragma once
// Shapes for the paint tests of the canvases, and the full paint a culled
// and kept paint is compared with.
#include <QImage>
#include <QList>
#include <QRandomGenerator>
#include <QWidget>

#include "measure/kvmeasuremanager.h"
#include "measure/kvshapefactory.h"
#include "measure/kvpaintmemo.h"
#include "measure/kvshape.h"

namespace kvtest {

// The control points that complete a shape of each type.
inline int completePointCount(int type)
{
    // Polygons and curves take any number past the factory's fewest.
    switch (type) {
    case eShapePolygon: return 5;
    case eShapeCurve: return 12;
    default: return KvShapeFactory::pointCount(type);
    }
}

// A shape of the type with its first count points at random within box,
// every label item it has shown; a scale bar as long as the box is wide,
// a text box with a line of text.
inline KvShape* makeShape(int type, const QRectF& box, int count, QRandomGenerator* rng)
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

// Every drawable kind (the cross-hairs too), complete, spread over an image
// of size: small ones all over it, and every fourth one spanning most of
// it, so that any part of the image holds shapes inside, outside and
// across it. Every third shape is selected (handles and label box).
inline QList<KvShape*> spreadShapes(const QSizeF& size, int count, quint32 seed)
{
    QRandomGenerator rng(seed);
    QList<KvShape*> out;
    for (int i = 0; i < count; ++i) {
        int type = i % eShapeTypeCount;
        if (type == eShapeCalibration)
            type = eShapeArbLine;
        const double w = (i % 4 == 0) ? size.width() * 0.9 : std::min(size.width() * 0.2, 150.0);
        const double h = (i % 4 == 0) ? size.height() * 0.9 : std::min(size.height() * 0.2, 150.0);
        const QRectF box(rng.bounded(size.width() - w), rng.bounded(size.height() - h), w, h);
        KvShape* s = makeShape(type, box, completePointCount(type), &rng);
        s->setPenWidth(i % 3);
        s->setSelected(i % 3 == 0);
        out << s;
    }
    return out;
}

// The widget as it paints (shapes culled, layouts kept) and, with nothing
// kept and every shape drawn, as a full paint shows it; area is the part
// repainted (the whole widget when empty).
struct TwoPaints
{
    QImage kept;
    QImage full;
};

inline TwoPaints paintBothWays(QWidget* widget, const QRect& area = QRect())
{
    TwoPaints out;
    out.kept = widget->grab(area.isEmpty() ? QRect(QPoint(0, 0), QSize(-1, -1)) : area).toImage();
    KvPaintMemo::setEnabled(false);
    out.full = widget->grab(area.isEmpty() ? QRect(QPoint(0, 0), QSize(-1, -1)) : area).toImage();
    KvPaintMemo::setEnabled(true);
    return out;
}

} // namespace kvtest
