/*
 * Gives the measurement code what it needs from the window: the current page's scale and visible
 * area, units, default pens, and the dialogs for editing a shape. Nothing is cached, so answers
 * follow a page change at once. Without a current page the scale, origin and width come back as
 * zero, which callers must allow for before dividing.
 */
#include "app/mainwindowmeasurehost.h"

#include <QDialog>

#include "app/mainwindow.h"
#include "base/shapecolors.h"
#include "measure/infodialog.h"
#include "measure/kvmeasureinfo.h"
#include "measure/kvview.h"
#include "measure/texteditdialog.h"

MainWindowMeasureHost::MainWindowMeasureHost(MainWindow* window)
    : m_window(window)
{
}

double MainWindowMeasureHost::currentScale() const
{
    KvView* page = m_window->currentPage();
    return page ? page->scale() : 0.0;
}

double MainWindowMeasureHost::currentResolution() const
{
    return m_window->currentResolution();
}

// Gives 0 while no positive resolution is in force, whatever unit was picked; chosenUnit() doesn't
// make that check.
int MainWindowMeasureHost::currentUnit() const
{
    return m_window->currentUnit();
}

int MainWindowMeasureHost::chosenUnit() const
{
    return m_window->unitIndex();
}

// The type is the index into the stored pens. With 5 stored, types 0 to 4 use them, while -1 or 5
// gets the built-in colour, or red if that colour isn't valid.
DefaultProperty MainWindowMeasureHost::defaultProperty(int type) const
{
    const QList<DefaultProperty>& list = m_window->settings().defaultProperties;
    if (type >= 0 && type < list.size())
        return list.at(type);
    DefaultProperty pen;
    pen.color = defaultShapeColor(type);
    if (!pen.color.isValid())
        pen.color = QColor(Qt::red);
    return pen;
}

QPointF MainWindowMeasureHost::viewOrigin() const
{
    KvView* page = m_window->currentPage();
    return page ? page->viewOrigin() : QPointF();
}

double MainWindowMeasureHost::visibleImageWidth() const
{
    KvView* page = m_window->currentPage();
    return page ? page->visibleImageWidth() : 0.0;
}

// Runs modally, and the caller's text changes only on acceptance. A null pointer starts the dialog
// empty and drops the result.
bool MainWindowMeasureHost::askShapeText(QString* text)
{
    TextEditDialog dialog(text ? *text : QString(), m_window);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (text)
        *text = dialog.text();
    return true;
}

bool MainWindowMeasureHost::editShapeInfo(ShapeInfo* info)
{
    if (!info)
        return false;
    InfoDialog dialog(m_window);
    // The dialog works on its own values, so cancelling leaves the caller's info as it was.
    dialog.setShapeInfo(*info);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *info = dialog.shapeInfo();
    return true;
}

bool MainWindowMeasureHost::ctrlHeld() const
{
    // Only the lowest bit counts: a state of 3 gives true, 2 gives false.
    return KvMeasureInfo::modifierState() & 1;
}
