#pragma once

#include <QList>
#include <QWidget>

class QRadioButton;

// The settings page that picks the language of the next start.
class KvLangPanel : public QWidget
{
    Q_OBJECT

public:
    explicit KvLangPanel(QWidget* parent = nullptr);

    // Checks the row whose code matches exactly; no match changes nothing.
    void setLanguage(const QString& code);
    // The code of the checked row; a null string when none is checked.
    QString languageCode() const;
    QList<QRadioButton*> buttons() const { return m_buttons; }

private:
    QList<QRadioButton*> m_buttons;
};
