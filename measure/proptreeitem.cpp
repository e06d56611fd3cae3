/*
 * Lays out three labelled editors in a frame and merges their change signals into one. The signal
 * carries no value, so a receiver reads the new state through the editor getters. Qt's parent
 * chain owns every widget made here, so none is deleted by hand.
 */
#include "measure/proptreeitem.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "base/texttable.h"
#include "measure/kvmeasureitem.h"

PropTreeItem::PropTreeItem(int width, const QColor& color, int style, QWidget* parent)
    : QWidget(parent)
{
    auto* box = new QGroupBox(this);
    auto* grid = new QGridLayout(box);
    grid->setSpacing(0);
    grid->setContentsMargins(5, 5, 5, 5);
    m_width = new KvMeasureItem(KvMeasureItem::Kind::PenWidth, box);
    m_color = new KvMeasureItem(KvMeasureItem::Kind::PenColor, box);
    m_style = new KvMeasureItem(KvMeasureItem::Kind::PenStyle, box);
    m_width->setEditable(true);
    m_color->setEditable(true);
    m_style->setEditable(true);
    // The starting values go in before contentChanged is connected below, so filling the editors
    // is not reported as an edit.
    m_width->setPenWidth(width);
    m_color->setPenColor(color);
    m_style->setPenStyle(style);
    grid->addWidget(new QLabel(textById("ids_linewidth"), box), 0, 0);
    grid->addWidget(m_width, 0, 1);
    grid->addWidget(new QLabel(textById("ids_linecolor"), box), 1, 0);
    grid->addWidget(m_color, 1, 1);
    grid->addWidget(new QLabel(textById("ids_linestyle"), box), 2, 0);
    grid->addWidget(m_style, 2, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(box);
    for (KvMeasureItem* item : {m_width, m_color, m_style})
        connect(item, &KvMeasureItem::contentChanged, this, &PropTreeItem::treeItemChanged);
}
