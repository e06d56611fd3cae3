/*
 * Sets up the surroundings a main window benchmark needs, each part made on first use and then
 * reused. The window pulls in the application, which in turn points the home and configuration
 * folders into the scratch folder before Qt starts. The stored TIFFs go into that same folder,
 * named by their line count.
 */
#include "bench/support/appbench.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "app/mainwindow.h"
#include "base/texttable.h"
#include "measure/kvmeasureio.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"

namespace kvbench {

// QTemporaryDir deletes its folder when destroyed, here at program exit.
QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QApplication& application()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = { name, nullptr };
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The environment has to be changed before QApplication and the window exist, so that
        // paths derived from it lead to the scratch folder.
        const QByteArray home = QFile::encodeName(scratch().path());
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", home + "/config");
        return new QApplication(argc, argv);
    }();
    return *app;
}

MainWindow& window()
{
    // Qt allows no widget before the application object.
    application();
    static TextTable texts;
    static MainWindow* w = [] {
        installTextTable(texts);
        auto* win = new MainWindow;
        win->resize(1600, 1000);
        win->show();
        // Handles the pending show and layout events now, so they don't fall into a caller's
        // timing.
        QApplication::processEvents();
        return win;
    }();
    return *w;
}

QString storedLinesFile(int lines)
{
    const QString path = QDir(scratch().path()).filePath(QStringLiteral("stored-%1.tif").arg(lines));
    if (QFileInfo::exists(path))
        return path;
    QImage image(kStoredImageWidth, kStoredImageHeight, QImage::Format_RGB888);
    image.fill(QColor(90, 110, 130));
    if (!image.save(path))
        return QString();
    // With no lines the plain image is enough and no measurement block is written.
    if (lines == 0)
        return path;
    KvShape::setImageBounds(QSizeF(kStoredImageWidth, kStoredImageHeight));
    QRandomGenerator rng(27);
    QList<KvShape*> shapes;
    for (int i = 0; i < lines; ++i) {
        KvShape* line = KvMeasureManager::createShape(eShapeArbLine);
        // bounded excludes its limit, so x runs from 0 to 638 and y from 0 to 478, inside the
        // image.
        line->setControlPoints({ QPointF(rng.bounded(kStoredImageWidth - 1), rng.bounded(kStoredImageHeight - 1)),
                                 QPointF(rng.bounded(kStoredImageWidth - 1), rng.bounded(kStoredImageHeight - 1)) });
        line->setName(QStringLiteral("L%1").arg(i + 1));
        shapes << line;
    }
    const bool written = KvMeasureIo::instance().writeToFile(path, 2e6, shapes);
    // The shapes belong to this function and are freed whether or not the write succeeded.
    qDeleteAll(shapes);
    return written ? path : QString();
}

} // namespace kvbench
