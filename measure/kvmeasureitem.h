#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <QWidget>

// One cell of the results table or the property dialog: wraps the editor of
// its column kind (0 visible, 1 lock, 2 label items, 3 pen width, 4 pen
// colour, 5 pen style, 6 text, 7 long text, 8 number, 9 point). Getters and
// setters act only for their kinds.
class KvMeasureItem : public QWidget
{
    Q_OBJECT

public:
    explicit KvMeasureItem(int kind, QWidget* parent = nullptr);

    int kind() const { return m_kind; }
    QWidget* editor() const { return m_editor; }
    static int minimumWidthOf(int kind);
    // The width that shows the current content unclipped (at least the
    // kind's minimum): a column or box is made at least this wide.
    int contentWidth() const;

    bool flag() const;
    void setFlag(bool on);
    int labelItems() const;
    void setLabelItems(int bits);
    void setSupportedItems(int bits);
    int penWidth() const;
    void setPenWidth(int width);
    QColor penColor() const;
    void setPenColor(const QColor& color);
    int penStyle() const;
    void setPenStyle(int style);
    QString text() const;
    void setText(const QString& text);
    double value() const;
    // A value that does not apply shows "--"; any other shows as it is.
    void setValue(double value, bool applies = true);
    QPointF point() const;
    void setPoint(const QPointF& p);

    bool isEditable() const { return m_editable; }
    void setEditable(bool on);
    bool isLocked() const { return m_locked; }
    void setLocked(bool on);
    // A single click at x (item coordinates) on a text, number or point cell.
    void beginEdit(int x);

signals:
    void contentChanged();

private:
    void applyEnabled();

    int m_kind;
    QWidget* m_editor = nullptr;
    bool m_locked = false;
    bool m_editable = false;
};
