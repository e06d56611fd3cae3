// Drawing into images before they are written: the watermark and the
// burned-in shapes.
#include "measure/kvmeasureio.h"

#include <QImage>
#include <QPainter>

#include "measure/kvshape.h"

void KvMeasureIo::drawWatermark(const QString& text, QImage* image)
{
    if (text.isEmpty() || !image || image->isNull())
        return;
    QPainter painter(image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(QColor(Qt::darkGreen));
    QFont font = painter.font();
    font.setWeight(75);
    font.setPixelSize(20);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, image->width() - 20, image->height() - 20), Qt::AlignRight | Qt::AlignBottom, text);
}

void KvMeasureIo::burnShapes(const QList<KvShape*>& shapes, QImage* image)
{
    if (shapes.isEmpty() || !image || image->isNull())
        return;
    QPainter painter(image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    KvShape::setPaintOffset(QPointF(0, 0));
    for (KvShape* s : shapes) {
        if (!s || s->type() == eShapeCalibration)
            continue;
        // Burned without handles or label box; the page's selection is
        // left as it was, in case the file cannot be written.
        const bool selected = s->isSelected();
        s->setSelected(false);
        s->draw(&painter);
        s->setSelected(selected);
    }
    painter.end();
}
