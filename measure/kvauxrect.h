#pragma once

#include <QColor>
#include <QObject>
#include <QPen>
#include <QPointF>
#include <QRect>
#include <QString>

#include "measure/kvviewtypes.h"

class KvPresentWidget;
class QPainter;

// One of the camera's rectangles over the live picture (white balance or
// auto exposure), in image pixels: drawn with its name and eight handles,
// hit-tested for the cursor, moved and resized by dragging within limits.
class KvAuxRect : public QObject
{
    Q_OBJECT

public:
    // Hit regions: 0 interior, 1 top-left, 2 top, 3 top-right, 4 left,
    // 5 right, 6 bottom-left, 7 bottom, 8 bottom-right, -1 none.
    KvAuxRect(const QString& name, const QColor& colour, eAuxRectType type, KvPresentWidget* canvas);

    static int hitRegion(const QPointF& p, const QRect& r);

    bool contains(const QPointF& p);
    int regionAt(const QPointF& p) const;
    void startDrag(const QPointF& p);
    void dragTo(const QPointF& p);
    void endDrag();
    void paint(QPainter* painter, const QPoint& imageOffset);

    eAuxRectType type() const { return m_type; }
    QString name() const { return m_name; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    QRect rect() const { return m_rect; }
    void setRect(const QRect& rect) { m_rect = rect; }
    int storedRegion() const { return m_region; }

signals:
    void sizeChanged(QRect newRect, eAuxRectType type);
    void sizeChangedFini(QRect newRect, eAuxRectType type);

private:
    eAuxRectType m_type;
    QString m_name;
    int m_region = -1;
    bool m_hidden = true;
    QRect m_rect;
    QPointF m_dragPoint;
    QPen m_pen;
    KvPresentWidget* m_canvas = nullptr;
};
