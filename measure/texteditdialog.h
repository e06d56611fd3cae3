#pragma once

#include <QDialog>
#include <QString>

class QTextEdit;

// Edits a long text of the results table; also asks for a new text shape's text.
class TextEditDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TextEditDialog(const QString& text, QWidget* parent = nullptr);

    QString text() const;
    QTextEdit* textEdit() const { return m_edit; }

public slots:
    void onAccept();

private:
    QTextEdit* m_edit = nullptr;
};
