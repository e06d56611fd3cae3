/*
 * Shows one plain-text editor between a caller's text and an OK or Cancel answer. OK goes through
 * onAccept, which treats an empty text as a cancel, so after an accept by OK the caller reads a
 * non-empty string from text().
 */
#include "measure/texteditdialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "base/dialogflags.h"
#include "base/texttable.h"

TextEditDialog::TextEditDialog(const QString& text, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(textById("ids_text"));
    setDialogWindowFlags(this);
    auto* group = new QGroupBox(this);
    auto* groupLayout = new QVBoxLayout(group);
    m_edit = new QTextEdit(group);
    m_edit->setMaximumHeight(80);
    m_edit->setMinimumWidth(120);
    m_edit->setPlainText(text);
    groupLayout->addWidget(m_edit);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(textById("ids_cancel"), this);
    // Keeps Enter from pressing Cancel; OK stays the auto-default button.
    cancel->setAutoDefault(false);
    auto* ok = new QPushButton(textById("ids_ok"), this);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TextEditDialog::onAccept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last because the size hint is computed from the finished layouts.
    setFixedSize(sizeHint());
}

QString TextEditDialog::text() const
{
    return m_edit->toPlainText();
}

void TextEditDialog::onAccept()
{
    // Only a text without any characters is rejected; a single space or line break is accepted.
    if (text().isEmpty())
        reject();
    else
        accept();
}

#include "moc_texteditdialog.cpp"
