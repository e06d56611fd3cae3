#pragma once

#include <QDialog>
#include <QList>

#include "base/savesettings.h"
#include "base/calibration.h"
#include "base/defaultproperty.h"

class KvCalibManagerPanel;
class KvLangPanel;
class KvOptionPanel;
class KvSavePanel;
class KvShapeSetPanel;
class QButtonGroup;
class QTabWidget;

// The main window's options dialog: five page buttons on the left (save
// naming, language, list columns, default pens, calibrations) and the page
// they pick on the right. It stores nothing: the main window loads the pages
// before each run and takes them back on OK.
class KvSetDlg : public QDialog
{
    Q_OBJECT

public:
    enum Page { SavePage = 0, LanguagePage = 1, ColumnPage = 2, PenPage = 3, CalibrationPage = 4, PageCount = 5 };

    explicit KvSetDlg(QWidget* parent = nullptr);

    // What the main window hands the pages before a run.
    struct Contents
    {
        SaveSettings save;
        QString language;
        QList<bool> columns;
        QList<DefaultProperty> pens;
        QList<Calibration> calibrations;
    };
    void load(const Contents& contents);
    // What the pages hold now (taken back after OK).
    Contents contents() const;

    KvSavePanel* savePanel() const { return m_savePanel; }
    KvLangPanel* langPanel() const { return m_langPanel; }
    KvOptionPanel* optionPanel() const { return m_optionPanel; }
    KvShapeSetPanel* shapeSetPanel() const { return m_shapeSetPanel; }
    KvCalibManagerPanel* calibPanel() const { return m_calibPanel; }
    QButtonGroup* pageButtons() const { return m_buttons; }
    QTabWidget* pages() const { return m_pages; }

public slots:
    void onButtonClicked(int id);

private:
    QButtonGroup* m_buttons = nullptr;
    QTabWidget* m_pages = nullptr;
    KvSavePanel* m_savePanel = nullptr;
    KvLangPanel* m_langPanel = nullptr;
    KvOptionPanel* m_optionPanel = nullptr;
    KvShapeSetPanel* m_shapeSetPanel = nullptr;
    KvCalibManagerPanel* m_calibPanel = nullptr;
};
