#pragma once

#include <QList>
#include <QWidget>

#include "base/calibration.h"

class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// The settings page of the calibration list: a table of names and
// resolutions with Edit, Delete and Delete all. It edits its own copy, which
// the settings dialog's caller takes back on OK.
class KvCalibManagerPanel : public QWidget
{
    Q_OBJECT

public:
    explicit KvCalibManagerPanel(QWidget* parent = nullptr);

    void setCalibrations(const QList<Calibration>& list);
    QList<Calibration> calibrations() const { return m_list; }

    QTableWidget* table() const { return m_table; }
    QPushButton* editButton() const { return m_editButton; }
    QPushButton* deleteButton() const { return m_deleteButton; }
    QPushButton* clearButton() const { return m_clearButton; }

public slots:
    void onItemClicked(QTableWidgetItem* item);
    void onItemDoubleClicked(QTableWidgetItem* item);
    void onEditBtnClicked();
    void onDeleteBtnClicked();
    void onClearBtnClicked();

private:
    void showRow(int row, const Calibration& calibration);
    bool runEditDialog(Calibration& calibration);
    bool confirm(const QString& text);

    QList<Calibration> m_list;
    QTableWidget* m_table = nullptr;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_clearButton = nullptr;
};
