#pragma once

#include <QRect>
#include <QRgb>

#include "measure/kvwidget.h"

class KvAuxRect;

// The canvas of the live page, of image pages and of the EDF page: paints
// the image, routes the mouse, takes live frames and, on the live page only,
// carries the white-balance and auto-exposure rectangles, which take a
// press before the measurement manager does.
class KvPresentWidget : public KvWidget
{
    Q_OBJECT

public:
    explicit KvPresentWidget(bool live, QWidget* parent = nullptr);
    ~KvPresentWidget() override;

    bool isLive() const { return m_live; }

    // Shows a copy of the image, converted to RGB888; a new size makes a
    // new canvas image and resets the scroll position.
    void setImage(const QImage& image);
    // A grey RGB888 image of that size, ready for frames (no repaint).
    void resetImage(int width, int height);
    // A top-down R,G,B frame with rows padded to 4 bytes; ignored unless it
    // has the image's size.
    void updateFrame(const uchar* data, int width, int height);
    // The camera's raw frame (bottom-up B,G,R rows padded to 4 bytes),
    // flipped and colour-swapped while it is copied; ignored unless it has
    // the image's size.
    void updateRawFrame(const uchar* raw, int width, int height);
    void setScale(double scale);

    void setAuxRectVisible(eAuxRectType type, bool hidden);
    void setAuxRect(eAuxRectType type, const QRect& rect);
    KvAuxRect* auxRect(eAuxRectType type) const;

    // The image pixel, opaque black outside the image or without one.
    QRgb pixelAt(int x, int y) const;

signals:
    void auxRectChanged(QRect newRect, eAuxRectType type);
    void auxRectChangedFini(QRect newRect, eAuxRectType type);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointF eventPoint(QMouseEvent* event) const;
    KvAuxRect* rectAt(const QPointF& p);
    void drawWatermark(QPainter* painter);

    bool m_live = false;
    bool m_dragging = false;
    KvAuxRect* m_wbRect = nullptr;
    KvAuxRect* m_aeRect = nullptr;
    KvAuxRect* m_activeRect = nullptr;
};
