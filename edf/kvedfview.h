#pragma once

#include "edf/kvadditionwidget.h"
#include "livestitch/kvproview.h"

class KvEdfWidget;

// The page of live EDF fusion: the fused all-in-focus result on the canvas,
// the current live frame in the inset while EDF runs.
class KvEdfView : public KvProView
{
    Q_OBJECT

public:
    KvEdfView(QWidget* parent, ePOS corner);
    // The fusion's buffers kept for a next series go with the page.
    ~KvEdfView() override;

    KvEdfWidget* canvas() const { return m_canvas; }

    // One fused result (top-down R,G,B, rows padded to 4 bytes); shown when
    // it has the page image's size.
    void showEdfImage(const uchar* data, int width, int height);

    void resetImage(int width, int height) override;
    void activate() override;
    KvMeasureManager* measureManager() override;
    QPointF viewOrigin() const override;
    QString resolutionText() const override;
    bool isModified() const override;
    void setRunning(const bool& running) override;
    double scale() const override;
    // A live frame: into the inset.
    void updateFrame(const uchar* data, int width, int height) override;
    void setScale(const double& scale) override;
    QSize canvasSize() const override;
    QSize imageSize() const override;
    bool saveImage(const QString& path, const bool& withLayer) override;
    QString saveFailureText(const QString& path) const override;
    void setVerticalOffset(const int& y) override;
    void setHorizontalOffset(const int& x) override;
    QPoint scrollPosition() const override;

private:
    KvEdfWidget* m_canvas = nullptr;
};
