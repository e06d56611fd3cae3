/*
 * Starts the program, runs the main window's event loop and takes everything down again. The order
 * matters: the window's constructor already uses the SDK entries, the texts and the tool icon
 * size.
 */
#include <QApplication>
#include <QDesktopWidget>
#include <QScreen>

#include "base/appglobals.h"
#include "base/edition.h"
#include "app/mainwindow.h"
#include "base/texttable.h"
#include "camera/sdkentrytable.h"

int main(int argc, char** argv)
{
    kv::g_languageCount = 19;
    kv::g_zoomStepCount = 13;

    QCoreApplication::setOrganizationName(QString::fromLatin1(oemCompanyName()));
    QCoreApplication::setOrganizationDomain(QString::fromLatin1(oemWebAddress()));
    QCoreApplication::setApplicationName(QString::fromLatin1(oemProductName()));

    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    auto* app = new QApplication(argc, argv);

    SdkEntryTable sdk;
    if (!loadCameraSdk(&sdk)) {
        delete app;
        return -1;
    }

    TextTable texts;
    installTextTable(texts);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        kv::g_screenDpi = qRound(screen->logicalDotsPerInchX());
    // Both sizes are given for 96 DPI: at 144 DPI the tool icon becomes 22 * 144 / 96 = 33.
    kv::g_toolIconSize = mulDivRound(22, kv::g_screenDpi, 96);
    kv::g_panelIconSize = mulDivRound(48, kv::g_screenDpi, 96);

    // The block below destroys the window while the texts and the application still exist; no
    // widget may outlive its QApplication.
    int result = 0;
    {
        MainWindow window;
        const QRect desktop = QApplication::desktop()->geometry(); // every screen together
        window.move((desktop.width() - 1000) / 2, (desktop.height() - 800) / 2);
        window.setWindowState(Qt::WindowMaximized);
        app->installEventFilter(&window);
        window.show();
        result = app->exec();
    }

    releaseTextTable();
    delete app;
    return result;
}
