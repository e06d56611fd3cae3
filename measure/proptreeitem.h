#pragma once

#include <QColor>
#include <QWidget>

class KvMeasureItem;

// The pen editors of one row of the default-property page: width, colour
// and style, each beside its label. Any edit is reported as treeItemChanged.
class PropTreeItem : public QWidget
{
    Q_OBJECT

public:
    PropTreeItem(int width, const QColor& color, int style, QWidget* parent = nullptr);

    KvMeasureItem* widthItem() const { return m_width; }
    KvMeasureItem* colorItem() const { return m_color; }
    KvMeasureItem* styleItem() const { return m_style; }

signals:
    void treeItemChanged();

private:
    KvMeasureItem* m_width = nullptr;
    KvMeasureItem* m_color = nullptr;
    KvMeasureItem* m_style = nullptr;
};
