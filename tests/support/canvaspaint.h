#pragma once
// Shapes for the paint tests of the canvases, and the full paint a culled
// and kept paint is compared with.
#include <QImage>
#include <QList>
#include <QRandomGenerator>
#include <QWidget>

#include "measure/kvmeasuremanager.h"
#include "measure/kvpaintmemo.h"
#include "measure/kvshape.h"
#include "measure/kvshapefactory.h"

namespace kvtest {

// The control points that complete a shape of each type.
int completePointCount(int type);

// A shape of the type with its first count points at random within box,
// every label item it has shown; a scale bar as long as the box is wide,
// a text box with a line of text.
KvShape* makeShape(int type, const QRectF& box, int count, QRandomGenerator* rng);

// Every drawable kind (the cross-hairs too), complete, spread over an image
// of size: small ones all over it, and every fourth one spanning most of
// it, so that any part of the image holds shapes inside, outside and
// across it. Every third shape is selected (handles and label box).
QList<KvShape*> spreadShapes(const QSizeF& size, int count, quint32 seed);

// The widget as it paints (shapes culled, layouts kept) and, with nothing
// kept and every shape drawn, as a full paint shows it; area is the part
// repainted (the whole widget when empty).
struct TwoPaints
{
    QImage kept;
    QImage full;
};

TwoPaints paintBothWays(QWidget* widget, const QRect& area = QRect());

} // namespace kvtest
