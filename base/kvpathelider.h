#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

// Shows a path in a label or a read-only line edit at whatever width the
// field has: whole where it fits, else shortened in the middle with the
// whole path in the tooltip. It follows the field's resizes and font.
class KvPathElider : public QObject
{
public:
    explicit KvPathElider(QLabel* label);
    explicit KvPathElider(QLineEdit* edit);

    void setPath(const QString& path);
    QString path() const { return m_path; }

    // The width the field has for its text.
    int availableWidth() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    QLabel* m_label = nullptr;
    QLineEdit* m_edit = nullptr;
    QWidget* m_field = nullptr;
    QString m_path;
};
