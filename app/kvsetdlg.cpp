/*
 * Assembles the options dialog and moves settings in and out of its five pages. A click on a left
 * button sends its group id to onButtonClicked(), which uses that id as the index of the page to
 * show. Since the tab bar is hidden, those buttons are the visible page switch. load() hands a
 * Contents to the panels and contents() collects a new one from them; the dialog keeps no copy in
 * between, so edits live in the panels alone, and OK and Cancel differ just in the dialog result.
 */
#include "app/kvsetdlg.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "base/dialogflags.h"
#include "app/kvlangpanel.h"
#include "base/kvsavepanel.h"
#include "app/languagetable.h"
#include "base/texttable.h"
#include "measure/kvcalibmanagerpanel.h"
#include "measure/kvoptionpanel.h"
#include "measure/kvshapesetpanel.h"

KvSetDlg::KvSetDlg(QWidget* parent)
    : QDialog(parent)
{
    setDialogWindowFlags(this);

    auto* left = new QFrame(this);
    left->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(2);
    m_buttons = new QButtonGroup(this);
    m_buttons->setExclusive(true);
    // Listed in Page order: the loop index becomes the button id, so a caption moved here would
    // open another page.
    const char* captions[PageCount] = { "ids_save", "ids_misclang", "ids_measurelist", "ids_object", "ids_beilv" };
    for (int id = 0; id < PageCount; ++id) {
        auto* button = new QPushButton(textById(captions[id]), left);
        button->setCheckable(true);
        button->setChecked(id == SavePage);
        m_buttons->addButton(button, id);
        leftLayout->addWidget(button);
    }
    leftLayout->addStretch(1);
    connect(m_buttons, &QButtonGroup::idClicked, this, &KvSetDlg::onButtonClicked);

    auto* right = new QFrame(this);
    right->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QTabWidget(right);
    m_pages->tabBar()->hide();
    m_savePanel = new KvSavePanel(1, m_pages);
    m_langPanel = new KvLangPanel(m_pages);
    m_optionPanel = new KvOptionPanel(m_pages);
    m_shapeSetPanel = new KvShapeSetPanel(m_pages);
    m_calibPanel = new KvCalibManagerPanel(m_pages);
    // The tabs must follow the Page enum as well, because button id and tab index are the same
    // number: id 2 (ColumnPage) has to find m_optionPanel. The first page added becomes current,
    // matching the button checked above.
    for (QWidget* page : { static_cast<QWidget*>(m_savePanel), static_cast<QWidget*>(m_langPanel),
                           static_cast<QWidget*>(m_optionPanel), static_cast<QWidget*>(m_shapeSetPanel),
                           static_cast<QWidget*>(m_calibPanel) })
        m_pages->addTab(page, QString());
    rightLayout->addWidget(m_pages);

    auto* top = new QHBoxLayout;
    top->setSpacing(5);
    top->addWidget(left);
    top->addWidget(right, 1);

    auto* cancel = new QPushButton(textById("ids_cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* ok = new QPushButton(textById("ids_ok"), this);
    ok->setObjectName(QStringLiteral("ok"));
    connect(ok, &QPushButton::released, this, &QDialog::accept);
    connect(cancel, &QPushButton::released, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(cancel);
    bottom->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);

    // Sized by the text height, so that all languages' rows fit at any
    // font size; never smaller than what the pages need.
    const int rows = languageTableSize() * QFontMetrics(font()).height();
    // Multiplying before dividing keeps the fraction until the end: 10 languages at 15 pixels give
    // rows = 150, hence 525 by 375. expandedTo() then raises width or height separately where the
    // size hint is larger.
    const QSize wanted(rows * 7 / 2, rows * 5 / 2);
    setFixedSize(wanted.expandedTo(sizeHint()));
}

void KvSetDlg::onButtonClicked(int id)
{
    if (id >= 0 && id < m_pages->count())
        m_pages->setCurrentIndex(id);
}

void KvSetDlg::load(const Contents& contents)
{
    m_savePanel->setSettings(contents.save);
    m_langPanel->setLanguage(contents.language);
    m_optionPanel->setItemStates(contents.columns);
    m_shapeSetPanel->setDefaultProperties(contents.pens);
    m_calibPanel->setCalibrations(contents.calibrations);
}

KvSetDlg::Contents KvSetDlg::contents() const
{
    Contents c;
    c.save = m_savePanel->settings();
    c.language = m_langPanel->languageCode();
    c.columns = m_optionPanel->itemStates();
    c.pens = m_shapeSetPanel->defaultProperties();
    c.calibrations = m_calibPanel->calibrations();
    return c;
}
