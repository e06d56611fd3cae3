#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QWidget>

#include "measure/kvviewtypes.h"

#include "measure/kvmeasuremanager.h"

class QHBoxLayout;
class QScrollBar;

// The page in one tab of the main window: a frame of two scroll bars around
// the canvas that a subclass inserts, the zoom steps, the save dialog and
// the save with its failure message. Everything that depends on the canvas
// is reached through the virtual operations, which each page implements.
class KvView : public QWidget
{
    Q_OBJECT

public:
    explicit KvView(QWidget* parent = nullptr);
    ~KvView() override;

    virtual void resetImage(int width, int height);
    virtual void activate();
    virtual KvMeasureManager* measureManager();
    virtual QPointF viewOrigin() const;
    virtual double visibleImageWidth() const;
    virtual QString imageSizeText() const;
    virtual QString resolutionText() const;
    virtual bool isModified() const;
    virtual bool canQuickSave() const;
    virtual void setRunning(const bool& running);
    virtual double scale() const;
    virtual void updateFrame(const uchar* data, int width, int height) = 0;
    // The camera's raw frame (bottom-up B,G,R rows padded to 4 bytes),
    // converted while it is copied into the page. False when the page takes
    // only converted frames (updateFrame); the frame is then not used.
    virtual bool updateRawFrame(const uchar* raw, int width, int height);
    virtual eViewType viewType() const = 0;
    virtual QImage image() const;
    virtual bool canEmbedMeasurements() const;
    // Asked before the page's tab closes, with save telling whether the
    // user wants the page saved first. False keeps the page open (its save
    // failed or was cancelled), so no work is lost.
    virtual bool closeRequest(bool save);
    virtual void setWatermark(const QString& text);
    virtual QString watermark() const;
    virtual QString savePath();
    virtual void setScale(const double& scale);
    virtual QSize canvasSize() const;
    virtual QSize imageSize() const;
    virtual QSize contentSize() const;
    virtual bool saveImage(const QString& path, const bool& withLayer);
    // The message for a failed saveImage to path (why, when it is known).
    virtual QString saveFailureText(const QString& path) const;
    virtual void setVerticalOffset(const int& y);
    virtual void setHorizontalOffset(const int& x);
    virtual QPoint scrollPosition() const;

    // Shows an image on the page (live and image pages).
    virtual void setImage(const QImage& image);
    // The camera rectangles of the live page; other pages ignore them.
    virtual void setAuxRect(eAuxRectType type, const QRect& rect);
    virtual void setAuxRectVisible(eAuxRectType type, bool hidden);

    bool isFitted() const { return m_fitted; }
    bool isRunning() const { return m_running; }

    void fitToWindow();
    int scaleIndex() const;
    void setScaleIndex(int percent);
    void applyScale(double scale);
    // Saves the page image; returns the saved file's name (the whole path
    // for an automatic name), empty when nothing was saved.
    QString saveTo(bool autoName, bool withLayer);

    // The save dialog's list of file types and the entry chosen at first.
    static QString saveFilter();
    static QString defaultSaveFilter();

    // True while this page is the one the main window shows.
    bool isCurrentPage() const;

    QScrollBar* verticalBar() const { return m_verBar; }
    QScrollBar* horizontalBar() const { return m_horBar; }

signals:
    void customMeasureMsg(eMMsg msg, int value);
    void profileMsg(int* data, int row, bool gray);
    void close(eViewType type);
    void scaleIndexChanged(int index);
    void canvChanged();
    void canUndoChanged(bool bchanged);
    // isModified changed for another reason than the undo stack: a
    // processing page whose result came or came to nothing.
    void modifiedChanged(bool modified);

public slots:
    void onVerScrollBarChanged(int y);
    void onHorScrollBarChanged(int x);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A wheel turned over the page steps the zoom (the main window watches
    // the tab widget for it); a sideways tilt with no vertical movement is
    // kept here so that it changes nothing.
    void wheelEvent(QWheelEvent* event) override;
    // The row the canvas goes into, at index 0.
    QHBoxLayout* canvasRow() const { return m_topRow; }

private:
    void reportSaveFailure(const QString& path);
    // One axis of the scroll-bar layout.
    void layoutBar(QScrollBar* bar, int imageExtent, int canvasExtent, double scale, int scrollOffset,
                   bool horizontal);

    bool m_fitted = false;
    bool m_running = false;
    QHBoxLayout* m_topRow = nullptr;
    QScrollBar* m_verBar = nullptr;
    QScrollBar* m_horBar = nullptr;
};
