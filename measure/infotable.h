#pragma once

#include <QModelIndex>
#include <QPoint>
#include <QStringList>
#include <QTableWidget>

class QTimer;

// The table of the results panel (row form) and of the property dialog's
// value list (column form). A single click is held back 200 ms so that a
// double click never runs the single-click path.
class InfoTable : public QTableWidget
{
    Q_OBJECT

public:
    InfoTable(const QStringList& captions, bool rowForm, QWidget* parent = nullptr);

    // The keyboard modifiers held at the last press.
    Qt::KeyboardModifiers pressModifiers() const { return m_pressModifiers; }
    QTimer* clickTimer() const { return m_timer; }

signals:
    void tableCellSingleClicked(QModelIndex index);
    void tableCellDoubleClicked(QModelIndex index);
    // The rows in view may have changed: the table was scrolled, resized
    // or shown.
    void viewChanged();

public slots:
    void onSingleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QTimer* m_timer = nullptr;
    QModelIndex m_pressed;
    QPoint m_pressPos;
    Qt::KeyboardModifiers m_pressModifiers = Qt::NoModifier;
};
