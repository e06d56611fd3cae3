#pragma once

#include "livestitch/kvproview.h"

class CKvProcessor;
class KvStitchWidget;

// The page of live stitching: the growing mosaic with the live frame over
// it while stitching runs, the finished mosaic at full resolution after.
class KvStitchView : public KvProView
{
    Q_OBJECT

public:
    explicit KvStitchView(QWidget* parent = nullptr);

    KvStitchWidget* canvas() const { return m_canvas; }

    // Lends the processor (owned by the camera) to the canvas.
    void setProcessor(CKvProcessor* processor);
    // One stitch report, passed on to the canvas.
    void showStitchImage(void* outData, int outW, int outH, int curW, int curH, int posX, int posY, int quality,
                         float sharpness, bool bupdate, bool bsize);
    // The processor is enlarging its canvas (stitch events 3 on, 4 and 5 off).
    void setGrowing(bool growing);

    void resetImage(int width, int height) override;
    void activate() override;
    KvMeasureManager* measureManager() override;
    QPointF viewOrigin() const override;
    QString resolutionText() const override;
    bool isModified() const override;
    void setRunning(const bool& running) override;
    double scale() const override;
    // A live frame: drawn over the mosaic at its place.
    void updateFrame(const uchar* data, int width, int height) override;
    void setScale(const double& scale) override;
    QSize canvasSize() const override;
    QSize imageSize() const override;
    QSize contentSize() const override;
    bool saveImage(const QString& path, const bool& withLayer) override;
    QString saveFailureText(const QString& path) const override;
    void setVerticalOffset(const int& y) override;
    void setHorizontalOffset(const int& x) override;
    QPoint scrollPosition() const override;

public slots:
    void onTrackModeChanged(bool bTrack);
    void onCanvasSizeChanged(double scale);

private:
    // Emits modifiedChanged when isModified differs from what it said last.
    void noteModified();

    KvStitchWidget* m_canvas = nullptr;
    bool m_modifiedShown = false;
};
