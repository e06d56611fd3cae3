#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QWidget>

#include "measure/kvmeasureio.h"
#include "measure/kvview.h"

class QAction;
class QMouseEvent;
class QPainter;
class QUndoStack;

// The canvas of a page: one image drawn zoomed and scrolled around the
// widget centre, the page's measurement manager (created and owned here)
// with its undo and redo shortcuts, the routing of the manager's messages
// and the saving of the page image. Every image it shows is kept in RGB888.
class KvWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KvWidget(QWidget* parent = nullptr);
    ~KvWidget() override;

    KvMeasureManager* measureManager() const { return m_manager; }
    // The manager's undo stack; null until a manager exists.
    QUndoStack* undoStack() const;

    double scale() const { return m_scale; }
    QPoint scrollPosition() const { return m_scroll; }
    QPointF viewOrigin() const { return QPointF(m_scroll + m_imageOffset); }
    QPoint imageOffset() const { return m_imageOffset; }
    QSize imageSize() const { return m_imageSize; }
    const QImage& currentImage() const { return m_image; }
    QString watermark() const { return m_watermark; }

    QPointF mapToImage(const QPointF& widgetPoint) const;

    void setHorizontalOffset(int x);
    void setVerticalOffset(int y);
    void setWatermark(const QString& text);
    // The page became current: the shapes are limited by this image again.
    void activate();
    bool saveImage(const QString& path, bool withLayer);
    // Why the last saveImage failed, with the path put in.
    QString saveFailureText(const QString& path) const;

    // True when the page that holds this canvas is the one shown.
    bool isOnCurrentPage() const;

    // The process-wide image bounds the shapes are limited by (the image
    // size of the current page's canvas).
    static QSizeF currentBounds();

signals:
    void postCustomMsg(eMMsg msg, int value);
    void postProMsg(int* data, int row, bool gray = false);

public slots:
    void onRecvMeasureMsg(eMMsg msg, int v1, int v2);
    void onRecvProfileMsg(QPointF startPt, QPointF endPt);

protected:
    void paintEvent(QPaintEvent* event) override;

    // Makes a new grey RGB888 image of that size the canvas image and resets
    // the scroll position; publishes the bounds when the page is current.
    void createImage(const QSize& size);
    // Publishes this canvas's image size as the current image bounds.
    void publishBounds() const;

    // The measurement manager's side of the canvas.
    void managerPress(QMouseEvent* event, const QPointF& p);
    void managerMove(QMouseEvent* event, const QPointF& p);
    void managerRelease(QMouseEvent* event, const QPointF& p);
    void managerDoubleClick(QMouseEvent* event, const QPointF& p);
    void managerPaint(QPainter* painter);
    void managerSelectTool();
    eCreationState managerCreationState() const;

    static void setCurrentBounds(const QSizeF& bounds);
    static void setPaintOffset(const QPointF& offset);

    double m_scale = 1.0;
    KvMeasureManager* m_manager = nullptr;
    QImage m_image;
    QSize m_imageSize = QSize(-1, -1);
    QPoint m_scroll = QPoint(0, 0);
    QPoint m_imageOffset = QPoint(0, 0);
    QString m_watermark;

private:
    void createManager();
    void destroyManager();
    KvMeasureIo::SaveResult m_lastSave = KvMeasureIo::SaveResult::Saved;
    QString m_lastSaveError; // why the file of the last failed save was not written

    QAction* m_undoAct = nullptr;
    QAction* m_redoAct = nullptr;
};
