#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QWidget>

// Corner of the EDF page's live inset.
enum ePOS : int
{
    ePosNone = -1,
    ePosTopLeft = 1,
    ePosTopRight = 3,
    ePosBottomLeft = 6,
    ePosBottomRight = 8,
};

// The live inset of the EDF page: shows the current live frame scaled into
// itself and can be dragged to any corner of its parent. It never moves
// itself; during a drag it tells which corner lies under the cursor and on
// release which corner was picked.
class KvAdditionWidget : public QWidget
{
    Q_OBJECT

public:
    KvAdditionWidget(QWidget* parent, ePOS corner);

    // Copies a top-down R,G,B frame (rows padded to 4 bytes) into the inset.
    void setImage(const uchar* data, int width, int height);

    ePOS corner() const { return m_corner; }
    const QImage& image() const { return m_image; }
    QSize imageSize() const { return m_imageSize; }

    // The corner rectangle of the parent that contains p (parent
    // coordinates, edges included), tested bottom-left, top-left,
    // top-right, bottom-right; ePosNone and a null rectangle for none.
    ePOS cornerAt(const QPoint& p, QRect* rect) const;

signals:
    void regionWillChange(QRect rect);
    void regionDidChange(ePOS position);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ePOS m_corner;
    QImage m_image;
    QSize m_imageSize = QSize(-1, -1);
};
