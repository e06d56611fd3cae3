#pragma once

#include <QFont>

#include "measure/kvshape.h"

// Free text in a box given by two opposite corners. The box itself is not
// drawn; the text is centred at its top and cut at the right to fit. Its
// text is empty, never null, until one is set.
class KvText : public KvShape
{
public:
    KvText();

    QString text() const override { return m_text; }
    void setText(const QString& text) override;
    QList<QRectF> handleRects() override;
    KvHitArea hitRegion(int tolerance) const override;
    bool hitTest(const QPointF& p) override;
    void paint(QPainter* painter) override;

    // The box from the two corners (empty until both exist).
    QRectF box() const;
    // The font the text is drawn in, its size fixed in image pixels.
    QFont textFont() const;
    // The text as drawn: cut with an ellipsis only where it is wider than
    // the box (in image pixels, whatever the zoom).
    QString shownText() const;

private:
    QString m_text;
};
