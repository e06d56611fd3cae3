/*
 * Shows two independent check boxes for the flips and passes the user's clicks on as signals. The
 * setters use the boxes without a check, so createContent must have run before them.
 */
#include "panels/kvflippanel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include "base/texttable.h"

KvFlipPanel::KvFlipPanel(QWidget* owner)
    : KvPanel(nullptr)
    , m_owner(owner)
{
    initPanel();
}

void KvFlipPanel::createNavBar()
{
    buildNavBar(QStringLiteral(":/images/flip.png"), "ids_flip", m_owner);
}

void KvFlipPanel::createContent()
{
    m_h = new QCheckBox(textById("ids_horz"));
    m_v = new QCheckBox(textById("ids_vert"));
    // The clicked signal comes from user action and not from setChecked, so a state set through
    // the setters is not reported back as a request.
    connect(m_h, &QCheckBox::clicked, this, &KvFlipPanel::clickedHFlip);
    connect(m_v, &QCheckBox::clicked, this, &KvFlipPanel::clickedVFlip);
    auto* box = new QVBoxLayout;
    box->addWidget(m_h);
    box->addWidget(m_v);
    m_content = new QGroupBox;
    m_content->setLayout(box);
}

void KvFlipPanel::enableHFlip(bool on) { m_h->setEnabled(on); }
void KvFlipPanel::enableVFlip(bool on) { m_v->setEnabled(on); }
void KvFlipPanel::setHFlip(bool on) { m_h->setChecked(on); }
void KvFlipPanel::setVFlip(bool on) { m_v->setChecked(on); }
