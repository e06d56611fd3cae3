#pragma once
// The mouse on a page's canvas, at image points: each point is mapped to the
// canvas as it is shown now (zoom, scroll, centring), and the events carry
// the button state a real mouse gives.
#include <QPointF>

class KvPresentWidget;

namespace kvtest {

class CanvasMouse
{
public:
    explicit CanvasMouse(KvPresentWidget* canvas);

    void press(const QPointF& p);
    // A move with the buttons held (none: the pointer hovers).
    void move(const QPointF& p, Qt::MouseButtons held);
    void release(const QPointF& p);
    void click(const QPointF& p);
    // Two clicks, the second a double click, as a real mouse sends them.
    void doubleClick(const QPointF& p);
    // Press, two moves with the button held, release.
    void drag(const QPointF& from, const QPointF& to);

private:
    QPoint toCanvas(const QPointF& p) const;

    KvPresentWidget* m_canvas;
};

} // namespace kvtest
