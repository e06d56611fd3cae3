#pragma once

#include <QLabel>

// One label of the main window's status bar. It hides itself while its text
// is empty and reports double clicks with any mouse button.
class KvStatusBarItem : public QLabel
{
    Q_OBJECT

public:
    explicit KvStatusBarItem(const QString& text, QWidget* parent = nullptr);

    // Hidden exactly while the text is empty.
    void setText(const QString& text);

signals:
    void itemDoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
