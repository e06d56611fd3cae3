#include "app/mainwindow.h"

#include <QCloseEvent>

#include "app/texttable.h"
#include "camera/sdkentrytable.h"
#include "kovranam_api.h"

MainWindow* MainWindow::instance = nullptr;

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    readSettings();
    instance = this;
    loadLanguage(textTable());

    if (auto init = sdkEntry<PKovranam_Init>(&SdkEntryTable::Kovranam_Init))
        init(&MainWindow::onKovranamEvent, this);
    if (auto flag = sdkEntry<PKovranam_PriFlag>(&SdkEntryTable::Kovranam_PriFlag))
        flag(0, 1);
}

MainWindow::~MainWindow()
{
    if (instance == this)
        instance = nullptr;
}

void MainWindow::readSettings()
{
    m_settings.read();
}

void MainWindow::writeSettings()
{
    m_settings.write();
}

void MainWindow::onKovranamEvent(unsigned event, unsigned value, void* context)
{
    if (auto* w = static_cast<MainWindow*>(context))
        emit w->kovranamEvent(event, value);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    writeSettings();
    if (auto fini = sdkEntry<PKovranam_Fini>(&SdkEntryTable::Kovranam_Fini))
        fini();
    QMainWindow::closeEvent(event);
}
