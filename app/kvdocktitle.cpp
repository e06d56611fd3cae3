/*
 * Builds a strip holding one flat icon button and forwards its click as the hideDock signal; the
 * strip hides nothing itself, leaving that to the signal's receiver.
 */
#include "app/kvdocktitle.h"

#include <QHBoxLayout>
#include <QPushButton>

KvDockTitle::KvDockTitle(int index, QWidget* parent)
    : QWidget(parent)
    , m_index(index)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_hide = new QPushButton(this);
    m_hide->setMinimumSize(20, 20);
    m_hide->setIcon(QIcon(":/images/hide.png"));
    m_hide->setStyleSheet("border: 0px");
    connect(m_hide, &QPushButton::clicked, this, &KvDockTitle::hideDock);
    layout->addWidget(m_hide, 0, Qt::AlignRight);
}
