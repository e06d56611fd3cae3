#pragma once

#include <QColor>
#include <QComboBox>
#include <QList>
#include <QString>

// The pen colour of a shape, picked from a fixed list of swatches.
class PenColorItem : public QComboBox
{
    Q_OBJECT

public:
    explicit PenColorItem(QWidget* parent = nullptr);

    // Selects the first entry with the same red, green and blue; "red" when none.
    void setColor(const QColor& color);
    QColor color() const;
    const QList<QString>& colorNames() const { return m_colors; }

signals:
    void penColorDidChange();

private:
    QList<QString> m_colors;
};
