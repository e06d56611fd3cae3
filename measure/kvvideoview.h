#pragma once

#include "measure/kvview.h"

class KvPresentWidget;

// The live page of the open camera: a live canvas with the white-balance
// and auto-exposure rectangles. Frames of the canvas image's size are shown;
// the page is never saved as a page (stills go through the camera).
class KvVideoView : public KvView
{
    Q_OBJECT

public:
    explicit KvVideoView(QWidget* parent = nullptr);
    ~KvVideoView() override;

    KvPresentWidget* canvas() const { return m_canvas; }

    void resetImage(int width, int height) override;
    void activate() override;
    KvMeasureManager* measureManager() override;
    QPointF viewOrigin() const override;
    bool canQuickSave() const override;
    double scale() const override;
    void updateFrame(const uchar* data, int width, int height) override;
    bool updateRawFrame(const uchar* raw, int width, int height) override;
    eViewType viewType() const override;
    bool closeRequest(bool save) override;
    void setWatermark(const QString& text) override;
    QString watermark() const override;
    void setScale(const double& scale) override;
    QSize canvasSize() const override;
    QSize imageSize() const override;
    void setVerticalOffset(const int& y) override;
    void setHorizontalOffset(const int& x) override;
    QPoint scrollPosition() const override;
    void setImage(const QImage& image) override;
    void setAuxRect(eAuxRectType type, const QRect& rect) override;
    void setAuxRectVisible(eAuxRectType type, bool hidden) override;

signals:
    void auxRectChanged(QRect rect, eAuxRectType type);
    void auxRectChangedFini(QRect rect, eAuxRectType type);

private:
    KvPresentWidget* m_canvas = nullptr;
};
