#pragma once

#include <QDialog>

class QHBoxLayout;

// Button flags of KvMessageBox; several may be or-ed into the buttons
// argument, exactly one comes back from showModal().
enum eMsgBtn {
    MSG_NO = 0x01,
    MSG_YES = 0x02,
    MSG_NOTOALL = 0x04,
    MSG_YESTOALL = 0x08,
    MSG_CONTINUE = 0x10, // keep the chosen file name
    MSG_RESELECT = 0x20, // choose another file name
    MSG_CANCEL = 0x40,   // also the result when the box is closed otherwise
    MSG_OK = 0x80,
};

// The program's modal question and message box: the product name as title,
// an already translated text, and the buttons in one fixed order
// (yes, no, yes to all, no to all, keep, cancel, OK, choose another).
class KvMessageBox : public QDialog
{
    Q_OBJECT

public:
    KvMessageBox(QWidget* parent, const QString& text, int buttons, int defaultButton);

    // Runs the box modally; the flag of the clicked button, MSG_CANCEL when
    // the box was closed without one.
    int showModal();

    int defaultButton() const { return m_defaultButton; }

public slots:
    void messageBtnClicked();

private:
    void addButton(int flag, const QString& text);
    void createButtons(int buttons);

    QHBoxLayout* m_buttonRow = nullptr;
    int m_result = MSG_CANCEL;
    int m_defaultButton = 0;
};
