/*
 * Builds a modal box from a text and a set of button flags, and returns the flag of the button
 * clicked. The constructor lays out everything and fixes the size; showModal() then runs the event
 * loop, during which a click stores its flag in m_result and accepts the dialog.
 */
#include "base/kvmessagebox.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "base/dialogflags.h"
#include "base/edition.h"
#include "base/kvmessagebutton.h"
#include "base/texttable.h"

KvMessageBox::KvMessageBox(QWidget* parent, const QString& text, int buttons, int defaultButton)
    : QDialog(parent), m_defaultButton(defaultButton)
{
    setWindowTitle(QString::fromLatin1(oemProductName()));
    setDialogWindowFlags(this);

    auto* label = new QLabel(text);
    label->setMinimumWidth(320);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignJustify | Qt::AlignVCenter);
    label->setContentsMargins(4, 0, 4, 4);
    label->setIndent(2);

    auto* labelRow = new QHBoxLayout;
    labelRow->addWidget(label, 0);

    m_buttonRow = new QHBoxLayout;
    m_buttonRow->setContentsMargins(0, 0, 0, 0);
    m_buttonRow->addStretch(1);
    // Needs m_buttonRow to exist already; the stretch added before it pushes the buttons to the
    // right.
    createButtons(buttons);

    auto* separator = new QFrame;
    separator->setContentsMargins(4, 4, 4, 4);
    separator->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    auto* main = new QVBoxLayout;
    main->setContentsMargins(10, 10, 10, 8);
    main->setSpacing(4);
    main->addLayout(labelRow);
    main->addStretch(1);
    main->addWidget(separator);
    main->addLayout(m_buttonRow);
    // The widgets were created without a parent; setting the layout makes the dialog their owner.
    setLayout(main);

    // Comes last, since the size hint counts only what the layout already holds.
    setFixedSize(sizeHint());
}

int KvMessageBox::showModal()
{
    // Cleared on each run, so a box shown again cannot return its earlier answer.
    m_result = MSG_CANCEL;
    if (exec() != QDialog::Accepted)
        return MSG_CANCEL;
    return m_result;
}

void KvMessageBox::messageBtnClicked()
{
    // sender() is set only during a signal; called directly, the slot still closes the box but
    // leaves MSG_CANCEL as the result.
    if (auto* button = qobject_cast<KvMessageButton*>(sender()))
        m_result = button->flag();
    accept();
}

void KvMessageBox::addButton(int flag, const QString& text)
{
    auto* button = new KvMessageButton;
    button->setFlag(flag);
    button->setMinimumWidth(80);
    // Set explicitly to false on the others too, because push buttons in a QDialog are
    // auto-default unless told otherwise.
    button->setAutoDefault(flag == m_defaultButton);
    button->setText(text);
    connect(button, &QAbstractButton::clicked, this, &KvMessageBox::messageBtnClicked);
    m_buttonRow->addWidget(button, 0);
}

void KvMessageBox::createButtons(int buttons)
{
    struct Button
    {
        int flag;
        const char* textId;
    };
    static const Button order[] = {
        { MSG_YES, "ids_yes" },
        { MSG_NO, "ids_no" },
        { MSG_YESTOALL, "IDD_PROMTSAVE.yes" },
        { MSG_NOTOALL, "IDD_PROMTSAVE.no" },
        { MSG_CONTINUE, "IDD_SFT.con" },
        { MSG_CANCEL, "ids_cancel" },
        { MSG_OK, "ids_ok" },
        { MSG_RESELECT, "IDD_SFT.res" },
    };
    // The table decides the order, not the caller: MSG_OK | MSG_CANCEL gives cancel, then OK. Bits
    // without an entry add no button.
    for (const Button& b : order)
        if (buttons & b.flag)
            addButton(b.flag, textById(b.textId));
}

// Compiled here so that using this class does not pull in every other moc output of the library.
#include "moc_kvmessagebox.cpp"
