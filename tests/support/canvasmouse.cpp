/*
 * Turns image points into widget positions and sends them to the canvas as left-button mouse
 * events. The click, double click and drag are built from the press, move and release, and reach
 * the canvas without a return to the event loop in between. Each event maps its point anew, so a
 * scroll or zoom set off by one event counts for the next.
 */
#include "canvasmouse.h"

#include "measure/kvpresentwidget.h"
#include "measure/kvviewgeometry.h"
#include "mouseinput.h"

namespace kvtest {

CanvasMouse::CanvasMouse(KvPresentWidget* canvas)
    : m_canvas(canvas)
{
}

QPoint CanvasMouse::toCanvas(const QPointF& p) const
{
    return KvViewGeometry::mapToWidget(p, m_canvas->size(), m_canvas->scale(), m_canvas->scrollPosition(),
                                       m_canvas->imageOffset())
        .toPoint();
}

void CanvasMouse::press(const QPointF& p)
{
    sendMouse(m_canvas, QEvent::MouseButtonPress, toCanvas(p), Qt::LeftButton, Qt::LeftButton);
}

void CanvasMouse::move(const QPointF& p, Qt::MouseButtons held)
{
    sendMouse(m_canvas, QEvent::MouseMove, toCanvas(p), Qt::NoButton, held);
}

void CanvasMouse::release(const QPointF& p)
{
    sendMouse(m_canvas, QEvent::MouseButtonRelease, toCanvas(p), Qt::LeftButton, Qt::NoButton);
}

void CanvasMouse::click(const QPointF& p)
{
    press(p);
    release(p);
}

void CanvasMouse::doubleClick(const QPointF& p)
{
    // The double-click event takes the place of the second press, so only a release follows it.
    click(p);
    sendMouse(m_canvas, QEvent::MouseButtonDblClick, toCanvas(p), Qt::LeftButton, Qt::LeftButton);
    release(p);
}

void CanvasMouse::drag(const QPointF& from, const QPointF& to)
{
    press(from);
    move((from + to) / 2, Qt::LeftButton);
    move(to, Qt::LeftButton);
    release(to);
}

} // namespace kvtest
