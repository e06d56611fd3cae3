// The page's save dialog and save.
#include "measure/kvview.h"

#include <QFileInfo>

#include "base/kvmessagebox.h"
#include "base/savefiletypes.h"
#include "base/savesettings.h"
#include "base/texthelpers.h"
#include "base/texttable.h"
#include "measure/kvviewhost.h"
#include "measure/kvviewprompt.h"

namespace {
QWidget* messageParent(QWidget* fallback)
{
    KvViewHost* host = KvViewHost::instance();
    QWidget* w = host ? host->hostWindow() : nullptr;
    return w ? w : fallback;
}

// The dialog asked about replacing the file it was answered with; a name
// that got its suffix afterwards may name another file that is there.
bool mayWrite(QWidget* page, const QString& answer, const QString& name)
{
    if (name == answer || !QFileInfo::exists(name))
        return true;
    return KvViewPrompt::ask(messageParent(page), textWithPath("ids_savefileexists", name), MSG_YES | MSG_NO,
                             MSG_NO)
        == MSG_YES;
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
    return SaveFileTypes::filter(textById("ids_allsupported"));
}

QString KvView::defaultSaveFilter()
{
    return SaveFileTypes::entry(SaveFileTypes::defaultIndex());
}

QString KvView::savePath()
{
    KvViewHost* host = KvViewHost::instance();
    // The type chosen in one round is the one the next round starts with.
    QString type = defaultSaveFilter();
    // "Choose another name" asks again; each round is one dialog.
    for (;;) {
        const QString folder = host ? host->workDir() : QString();
        const QString answer = KvViewPrompt::saveFileName(this, folder, saveFilter(), type);
        // A name without an image suffix is saved as the type chosen beside it.
        const QString name = SaveFileTypes::completeName(answer, type);
        if (!mayWrite(this, answer, name))
            continue;
        if (name.isEmpty() || isImageSuffix(name))
            return name;
        const QString text = textById("IDD_SFT.com") + QStringLiteral("<p>  JPEG(*.jpg;*.jpeg)")
            + QStringLiteral("<p>  PNG(*.png)") + QStringLiteral("<p>  TIFF(*.tif;*.tiff)");
        const int choice = KvViewPrompt::ask(messageParent(this), text, MSG_CONTINUE | MSG_RESELECT | MSG_CANCEL,
                                             MSG_CONTINUE);
        if (choice == MSG_CONTINUE)
            return name;
        if (choice != MSG_RESELECT)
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
