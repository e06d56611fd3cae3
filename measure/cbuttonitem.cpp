/*
 * A click flips the state through the virtual setState and then signals it; setState as written
 * here emits nothing, so setting a state from code stays silent.
 */
#include "measure/cbuttonitem.h"

CButtonItem::CButtonItem(QWidget* parent)
    : QPushButton(parent)
{
    setFlat(true);
    setStyleSheet(QStringLiteral("background-color:transparent"));
    connect(this, &QPushButton::clicked, this, &CButtonItem::onClicked);
}

void CButtonItem::setState(bool on)
{
    m_state = on;
}

void CButtonItem::onClicked()
{
    setState(!m_state);
    emit buttonStateDidChange();
}

#include "moc_cbuttonitem.cpp"
