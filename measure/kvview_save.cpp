// The page's save dialog and save.
#include "measure/kvview.h"

#include <QStringList>

#include "app/base/kvmessagebox.h"
#include "app/base/savesettings.h"
#include "app/base/texthelpers.h"
#include "app/base/texttable.h"
#include "measure/kvviewhost.h"
#include "measure/kvviewprompt.h"

namespace {
QWidget* messageParent(QWidget* fallback)
{
    KvViewHost* host = KvViewHost::instance();
    QWidget* w = host ? host->hostWindow() : nullptr;
    return w ? w : fallback;
}
} // namespace

QString KvView::saveFailureText(const QString& path) const
{
    return textWithPath("ids_savefilefail2", path);
}

void KvView::reportSaveFailure(const QString& path)
{
    KvViewPrompt::ask(messageParent(this), saveFailureText(path), MSG_OK, MSG_OK);
}

QString KvView::saveFilter()
{
    // Every entry names its type, so that none is blank once the details
    // are hidden, and lists every type offered, so that the folder shows
    // the files already there whichever entry is chosen.
    const QString offered = QStringLiteral(" (*.png *.jpg *.jpeg *.tif *.tiff *.fits)");
    QStringList entries;
    for (const char* type : { "PNG", "JPEG", "TIFF", "FITS" })
        entries << QLatin1String(type) + offered;
    entries << textById("ids_allsupported") + QStringLiteral(" (*.*)");
    return entries.join(QStringLiteral(";;"));
}

QString KvView::defaultSaveFilter()
{
    return saveFilter().section(QStringLiteral(";;"), 1, 1);
}

QString KvView::savePath()
{
    KvViewHost* host = KvViewHost::instance();
    // "Choose another name" asks again; each round is one dialog.
    for (;;) {
        const QString folder = host ? host->workDir() : QString();
        const QString name = KvViewPrompt::saveFileName(this, folder, saveFilter(), defaultSaveFilter());
        if (name.isEmpty() || isImageSuffix(name))
            return name;
        const QString text = textById("IDD_SFT.com") + QStringLiteral("<p>  JPEG(*.jpg;*.jpeg)")
            + QStringLiteral("<p>  PNG(*.png)") + QStringLiteral("<p>  TIFF(*.tif;*.tiff)");
        const int answer = KvViewPrompt::ask(messageParent(this), text, MSG_CONTINUE | MSG_RESELECT | MSG_CANCEL,
                                             MSG_CONTINUE);
        if (answer == MSG_CONTINUE)
            return name;
        if (answer != MSG_RESELECT)
            return QString();
    }
}

QString KvView::saveTo(bool autoName, bool withLayer)
{
    KvViewHost* host = KvViewHost::instance();
    if (autoName) {
        const QString path = host ? host->makeSaveFileName(SaveSettings::Image) : QString();
        if (path.isEmpty())
            return QString();
        // A failed automatic save is reported like any other and gives no
        // name, so the caller never shows a file that was not written.
        if (!saveImage(path, withLayer)) {
            reportSaveFailure(path);
            return QString();
        }
        return path;
    }

    const QString path = savePath();
    if (path.isEmpty())
        return QString();
    if (!saveImage(path, withLayer)) {
        reportSaveFailure(path);
        return QString();
    }
    const int slash = path.lastIndexOf('/');
    if (slash > 0) {
        if (host)
            host->setWorkDir(path.left(slash));
        if (slash + 1 < path.size())
            return path.mid(slash + 1);
    }
    return path;
}
