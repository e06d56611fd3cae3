#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <QWidget>

// One cell of the results table or the property dialog: wraps the editor of
// its column kind. Getters and setters act only for their kinds.
class KvMeasureItem : public QWidget
{
    Q_OBJECT

public:
    // The editor kinds, numbered as propertyColumnIndex numbers them.
    enum class Kind : int {
        Visible = 0,
        Lock = 1,
        LabelItems = 2,
        PenWidth = 3,
        PenColor = 4,
        PenStyle = 5,
        Text = 6,
        LongText = 7,
        Number = 8,
        Point = 9,
    };

    explicit KvMeasureItem(Kind kind, QWidget* parent = nullptr);

    // The kind of a column or value row by its translated caption
    // (propertyColumnIndex); a number cell for any other caption.
    static Kind kindOfCaption(const QString& caption);

    Kind kind() const { return m_kind; }
    QWidget* editor() const { return m_editor; }
    static int minimumWidthOf(Kind kind);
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

    Kind m_kind;
    QWidget* m_editor = nullptr;
    bool m_locked = false;
    bool m_editable = false;
};
