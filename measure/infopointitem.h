/*
 * The cell keeps the point in m_point for its callers, while two number cells show and edit the
 * coordinates.
 */
#pragma once

#include <QPointF>
#include <QWidget>

class InfoBaseItem;
class QLabel;

// A point cell: "(x , y)", or "--" for the point (0, 0).
class InfoPointItem : public QWidget
{
    Q_OBJECT

public:
    explicit InfoPointItem(QWidget* parent = nullptr);

    QPointF point() const { return m_point; }
    void setPoint(const QPointF& p);
    // Values set directly on these cells do not reach m_point; use setPoint for that.
    InfoBaseItem* xItem() const { return m_x; }
    InfoBaseItem* yItem() const { return m_y; }

signals:
    // Emitted after an edit in one of the number cells, not by setPoint.
    void pointChannged();

public slots:
    void onBaseContentChanged();

private:
    QPointF m_point;
    QLabel* m_open = nullptr;
    QLabel* m_comma = nullptr;
    QLabel* m_close = nullptr;
    InfoBaseItem* m_x = nullptr;
    InfoBaseItem* m_y = nullptr;
};
