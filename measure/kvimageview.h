#pragma once

#include "measure/kvview.h"

class KvPresentWidget;

// The page of one image: an opened file, a captured still or a trigger
// image. A page whose image exists in no file yet counts as modified until
// it is saved; otherwise it is modified while its shapes can be undone.
class KvImageView : public KvView
{
    Q_OBJECT

public:
    explicit KvImageView(bool unsaved, QWidget* parent = nullptr);
    ~KvImageView() override;

    KvPresentWidget* canvas() const { return m_canvas; }

    // The file the page shows or was last saved to; empty for a new image.
    QString filePath;

    void resetImage(int width, int height) override;
    void activate() override;
    KvMeasureManager* measureManager() override;
    QPointF viewOrigin() const override;
    QString resolutionText() const override;
    bool isModified() const override;
    double scale() const override;
    void updateFrame(const uchar* data, int width, int height) override;
    eViewType viewType() const override;
    QImage image() const override;
    bool canEmbedMeasurements() const override;
    bool closeRequest(bool save) override;
    void setWatermark(const QString& text) override;
    QString watermark() const override;
    QString savePath() override;
    void setScale(const double& scale) override;
    QSize canvasSize() const override;
    QSize imageSize() const override;
    bool saveImage(const QString& path, const bool& withLayer) override;
    QString saveFailureText(const QString& path) const override;
    void setVerticalOffset(const int& y) override;
    void setHorizontalOffset(const int& x) override;
    QPoint scrollPosition() const override;
    void setImage(const QImage& image) override;

    bool isUnsaved() const { return m_unsaved; }

private:
    bool m_unsaved = false;
    KvPresentWidget* m_canvas = nullptr;
};
