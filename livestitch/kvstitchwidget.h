#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>

#include "measure/kvwidget.h"

class CKvProcessor;
class KvView;

// The canvas of the stitch page. While stitching runs the mosaic lives in
// the processor and is never held here whole: each report fetches only the
// visible part, already scaled to screen pixels, and the live frame is drawn
// framed at its place in the mosaic (the frame's colour tells the match
// quality) with a sharpness bar above it. In track mode the view follows the
// live frame. When stitching ends the finished mosaic is fetched once at full
// resolution and the canvas behaves like any other: measurable and savable.
class KvStitchWidget : public KvWidget
{
    Q_OBJECT

public:
    explicit KvStitchWidget(KvView* page);
    ~KvStitchWidget() override;

    // One stitch report; outData is only tested for null, the pixels are
    // read from the processor.
    void showStitchImage(void* outData, int outW, int outH, int curW, int curH, int posX, int posY, int quality,
                         float sharpness, bool bupdate, bool bsize);
    // A live frame (top-down R,G,B, rows padded to 4 bytes); dropped until
    // the first report.
    void updateMosaic(const uchar* data, int width, int height);
    void setMosaicSize(int width, int height);
    void setTrackMode(bool on);
    // End of stitching: stops the processor and keeps the finished mosaic,
    // whatever ended the run and however many reports reached the canvas.
    void finishStitch();
    // True when there is a mosaic to keep: frames blended into the lent
    // processor's canvas while stitching runs, the finished mosaic after.
    bool hasMosaic() const;
    void updateViewport(int posX, int posY, int curW, int curH);
    void drawPart(QPainter* painter, const QRect& target, const QImage& image);

    // Lent by the page, never owned; cleared by finishStitch.
    void setProcessor(CKvProcessor* processor) { m_processor = processor; }
    CKvProcessor* processor() const { return m_processor; }

    // Scale and scroll position; while active they only mark the view for
    // the next report, otherwise they repaint at once.
    void setScale(double scale);
    void setScrollX(int x);
    void setScrollY(int y);

    bool isActive() const { return m_active; }
    bool trackMode() const { return m_track; }
    bool needsRefresh() const { return m_needsRefresh; }
    QColor frameColor() const { return m_frameColor; }
    float sharpness() const { return m_sharpness; }
    QRect viewport() const { return m_viewport; }
    const QImage& viewImage() const { return m_viewImage; }
    const QImage& liveFrame() const { return m_liveFrame; }
    QPoint framePosition() const { return m_framePos; }
    QSize frameSize() const { return m_frameSize; }

    // Set while the processor enlarges its canvas (a notice is shown).
    bool growing = false;

signals:
    void canvasSizeChanged(double scale);
    void trackModeChanged(bool track);
    void changeVerScrollValue(int value);
    void changeHorScrollValue(int value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintLiveFrame(QPainter* painter);
    static QBrush checkerBrush();
    void markUncovered(CKvProcessor* processor, int x, int y, int w, int h);
    void refreshView(int posX, int posY, int curW, int curH);
    QPointF eventPoint(QMouseEvent* event) const;

    QImage m_liveFrame;
    QPoint m_framePos;
    QSize m_frameSize = QSize(-1, -1);
    QImage m_viewImage;
    // The parts of the finished mosaic no frame covered: plain in the image
    // (and so in saved files), drawn over with a checkerboard on screen.
    QRegion m_uncovered;
    QRect m_viewport;
    bool m_track = false;
    bool m_needsRefresh = false;
    bool m_active = false;
    QColor m_frameColor = QColor(0, 255, 0);
    float m_sharpness = 0.0f;
    CKvProcessor* m_processor = nullptr;
    QFont m_noticeFont;
};
