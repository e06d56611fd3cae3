#pragma once

#include <QLabel>
#include <QString>

#include "measure/kvmeasureitem.h"

class QLineEdit;

// A text, long text or number cell (KvMeasureItem::Kind) that turns into a
// line edit (or, for a long text, a text dialog) while it is edited.
class InfoBaseItem : public QLabel
{
    Q_OBJECT

public:
    explicit InfoBaseItem(KvMeasureItem::Kind kind, QWidget* parent = nullptr);

    KvMeasureItem::Kind kind() const { return m_kind; }
    void setEditable(bool on) { m_editable = on; setText(m_text); }
    bool isEditable() const { return m_editable; }
    void setLocked(bool on) { m_locked = on; }
    bool isLocked() const { return m_locked; }

    QString text() const { return m_text; }
    void setText(const QString& text);
    double value() const { return m_value; }
    // Shows the value with 2 decimals, whatever its sign; a value that does
    // not apply (applies false) shows "--".
    void setValue(double value, bool applies = true);
    bool hasValue() const { return m_applies; }
    void setEditing(bool on);
    QLineEdit* lineEdit() const { return m_edit; }

signals:
    void contentDidChange();

public slots:
    void onEditingFinish();

private:
    KvMeasureItem::Kind m_kind;
    bool m_editable = false;
    bool m_locked = false;
    QLineEdit* m_edit = nullptr;
    QString m_text;
    double m_value = -1;
    bool m_applies = false;
};
