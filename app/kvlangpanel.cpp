/*
 * Shows one radio button per row of the language table and translates between the checked button
 * and that row's code. Button position and table row are the same number, so both directions index
 * the table directly.
 */
#include "app/kvlangpanel.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/languagetable.h"
#include "base/texttable.h"

KvLangPanel::KvLangPanel(QWidget* parent)
    : QWidget(parent)
{
    auto* group = new QGroupBox(this);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(10, 5, 10, 5);
    // The buttons share the group box as parent, which makes Qt keep them mutually exclusive;
    // appending in row order keeps m_buttons aligned with the table.
    for (int row = 0; row < languageTableSize(); ++row) {
        auto* button = new QRadioButton(languageName(row), group);
        groupLayout->addWidget(button);
        m_buttons << button;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    auto* note = new QLabel(textById("ids_miscte"), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addWidget(group);
    layout->addStretch(1);
}

void KvLangPanel::setLanguage(const QString& code)
{
    for (int row = 0; row < m_buttons.size(); ++row)
        if (code == QLatin1String(languageTable()[row].code)) {
            m_buttons[row]->setChecked(true);
            return;
        }
}

QString KvLangPanel::languageCode() const
{
    for (int row = 0; row < m_buttons.size(); ++row)
        if (m_buttons[row]->isChecked())
            return QString::fromLatin1(languageTable()[row].code);
    return QString();
}
