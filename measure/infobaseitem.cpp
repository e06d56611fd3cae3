/*
 * Keeps the stored text and value apart from what the label shows, which may be "--" instead.
 * setEditing(true) loads the shown text into the line edit or a dialog. When the line edit is
 * finished, onEditingFinish calls setEditing(false), which stores a changed entry and emits
 * contentDidChange.
 */
#include "measure/infobaseitem.h"

#include <QHBoxLayout>
#include <QLineEdit>

#include "base/texthelpers.h"
#include "base/valuetext.h"
#include "measure/texteditdialog.h"

InfoBaseItem::InfoBaseItem(KvMeasureItem::Kind kind, QWidget* parent)
    : QLabel(parent)
    , m_kind(kind)
{
    setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_edit = new QLineEdit(this);
    m_edit->setReadOnly(true);
    m_edit->hide();
    layout->addWidget(m_edit);
    connect(m_edit, &QLineEdit::editingFinished, this, &InfoBaseItem::onEditingFinish);
}

// setEditable also redraws through here from m_text, so on a number cell setValue has to come
// after setEditable.
void InfoBaseItem::setText(const QString& text)
{
    m_text = text;
    // An editable cell stays blank when empty, because editing starts from the shown text and
    // would otherwise offer the dashes as content.
    QLabel::setText(!text.isEmpty() || m_editable ? text : QStringLiteral("--"));
}

void InfoBaseItem::setValue(double value, bool applies)
{
    m_value = value;
    m_applies = applies;
    QLabel::setText(applies ? measuredValueText(value) : QStringLiteral("--"));
}

void InfoBaseItem::setEditing(bool on)
{
    if (on) {
        if (!m_editable || m_locked)
            return;
        if (m_kind == KvMeasureItem::Kind::LongText) {
            TextEditDialog dialog(QLabel::text(), this);
            if (dialog.exec() == QDialog::Accepted && dialog.text() != QLabel::text()) {
                setText(dialog.text());
                emit contentDidChange();
            }
            return;
        }
        m_edit->setReadOnly(false);
        m_edit->setText(QLabel::text());
        m_edit->show();
        m_edit->selectAll();
        m_edit->setFocus();
        return;
    }
    // Hiding the line edit takes its focus, which can fire editingFinished once more; that second
    // call ends here.
    if (m_edit->isHidden())
        return;
    m_edit->hide();
    m_edit->setReadOnly(true);
    const QString typed = m_edit->text();
    // Comparing texts keeps the full precision of an untouched number: 3.14159 is shown as 3.14,
    // and leaving it so does not store 3.14.
    if (typed == QLabel::text())
        return;
    if (m_kind == KvMeasureItem::Kind::Number) {
        bool ok = false;
        const double v = toHalfWidth(typed).trimmed().toDouble(&ok);
        if (ok)
            setValue(v);
    } else {
        setText(typed);
    }
    emit contentDidChange();
}

void InfoBaseItem::onEditingFinish()
{
    setEditing(false);
}

#include "moc_infobaseitem.cpp"
