/*
 * Keeps the pages of a tabbed window and guards their closing. Each closing path here ends in
 * closePage(), which lets the page save or refuse before its tab and object go; the single close
 * and the close-all loop differ in how they ask first. Title, mark, shown text and path are stored
 * as dynamic properties on the page, so they stay with it when tab indexes shift. The tab text can
 * also be changed from outside, so reading or setting a title or mark runs syncTitle() first to
 * bring the records up to date.
 */
#include "app/kvtabwidget.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QVariant>

#include "base/kvmessagebox.h"
#include "base/texttable.h"
#include "measure/kvview.h"
#include "measure/kvviewprompt.h"

namespace {
// Per-page records of the title, kept on the page object.
const char* const kTitleProp = "kvTabTitle";   // the plain title
const char* const kShownProp = "kvTabShown";   // the text last put on the tab
const char* const kMarkProp = "kvTabMarked";   // the modified mark is shown
const char* const kPathProp = "kvTabPath";     // the file shown, as pathKey gives it

// One spelling per file: the file itself when it exists (links and "..",
// resolved), else its absolute, cleaned path.
QString pathKey(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Expects keys from pathKey(); on Windows, spellings that differ just in letter case count as one
// file.
bool samePath(const QString& a, const QString& b)
{
#ifdef Q_OS_WIN
    return a.compare(b, Qt::CaseInsensitive) == 0;
#else
    return a == b;
#endif
}
} // namespace

KvTabWidget::KvTabWidget(QWidget* parent)
    : QTabWidget(parent)
{
    setTabsClosable(true);
    setStyleSheet(QStringLiteral("QStackedWidget{background-color:rgb(171,171,171);border:none;}"));
    setUsesScrollButtons(true);
    tabBar()->installEventFilter(this);
    connect(this, &QTabWidget::tabCloseRequested, this, &KvTabWidget::closeWidgetAt);

    m_menu = new QMenu(tabBar());
    QAction* closeAct = new QAction(textById("nccls"));
    QAction* closeOthersAct = new QAction(textById("nccla"));
    closeAct->setParent(m_menu);
    closeOthersAct->setParent(m_menu);
    m_menu->addAction(closeAct);
    m_menu->addAction(closeOthersAct);
    connect(closeAct, &QAction::triggered, this, &KvTabWidget::onCloseAct);
    connect(closeOthersAct, &QAction::triggered, this, &KvTabWidget::onCloseOtherAct);
    tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabBar(), &QWidget::customContextMenuRequested, this, &KvTabWidget::showTabMenu, Qt::DirectConnection);
}

void KvTabWidget::showTabMenu()
{
    m_menu->exec(QCursor::pos());
}

// Returns false, with the tab still in place, if the page refuses. removeTab() only detaches the
// page and does not destroy it, hence the explicit delete, after which pointers to the page are
// invalid.
bool KvTabWidget::closePage(int index, bool save)
{
    auto* page = qobject_cast<KvView*>(widget(index));
    if (!page)
        return false;
    if (!page->closeRequest(save))
        return false;
    removeTab(index);
    delete page;
    return true;
}

int KvTabWidget::askToSave(int index, int buttons)
{
    // The user sees the page asked about.
    setCurrentIndex(index);
    return KvViewPrompt::ask(this, textWithPath("IDD_PROMTSAVE.page", pageName(index)), buttons, MSG_YES);
}

void KvTabWidget::closeWidgetAt(int index)
{
    auto* page = qobject_cast<KvView*>(widget(index));
    if (!page)
        return;
    // Stays false for an unmodified page and for the answer No, so closePage() is told not to
    // save.
    bool save = false;
    if (page->isModified()) {
        const int answer = askToSave(index, MSG_YES | MSG_NO | MSG_CANCEL);
        if (answer == MSG_YES)
            save = true;
        else if (answer == MSG_CANCEL)
            return;
    }
    closePage(index, save);
}

void KvTabWidget::onCloseAct()
{
    closeWidgetAt(currentIndex());
}

void KvTabWidget::onCloseOtherAct()
{
    // currentIndex() is -1 only without tabs, where closeAllExcept() has nothing to loop over.
    closeAllExcept(currentIndex());
}

bool KvTabWidget::closeAllExcept(int keep)
{
    bool result = true;
    // The answer that holds for the rest of the loop: 0 means ask for each modified page,
    // otherwise MSG_YESTOALL, MSG_NOTOALL or MSG_CANCEL.
    int sticky = 0;
    // Runs from the last tab down, so removing one never shifts an index still to be visited, nor
    // keep before it is reached. With three modified pages and keep 1, tab 2 is asked about first;
    // Yes to all there saves and closes it, tab 1 is skipped, and tab 0 is saved without a
    // question.
    for (int i = count() - 1; i >= 0; --i) {
        if (i == keep)
            continue;
        auto* page = qobject_cast<KvView*>(widget(i));
        if (!page)
            continue;
        bool save = false;
        if (page->isModified() && sticky == 0) {
            // Index 0 is visited last, so an answer for all would cover nothing further.
            const int buttons = i == 0 ? (MSG_YES | MSG_NO | MSG_CANCEL)
                                       : (MSG_YES | MSG_NO | MSG_YESTOALL | MSG_NOTOALL | MSG_CANCEL);
            const int answer = askToSave(i, buttons);
            if (answer == MSG_YES)
                save = true;
            else if (answer == MSG_CANCEL)
                sticky = MSG_CANCEL;
            else if (answer == MSG_NOTOALL || answer == MSG_YESTOALL)
                sticky = answer;
        }
        if (sticky == MSG_CANCEL) {
            // This page and every one not yet visited stay.
            result = false;
            break;
        }
        // Unmodified pages have nothing to save, whatever the sticky answer.
        const bool wantSave = page->isModified() && (save || sticky == MSG_YESTOALL);
        if (wantSave)
            setCurrentIndex(i); // its save dialog is about this page
        if (!closePage(i, wantSave)) {
            // Its save was cancelled or failed: the closing stops here as
            // after a cancel, with this page current.
            result = false;
            break;
        }
    }
    return result;
}

// Can be const because it writes just to the page's properties. Example: the records hold title
// "a", marked, shown "a*"; while the tab reads "a*" nothing happens, but after an outside
// setTabText("b") the title becomes "b" and the mark is dropped.
void KvTabWidget::syncTitle(int index) const
{
    QWidget* page = widget(index);
    if (!page)
        return;
    const QString text = tabText(index);
    const QVariant shown = page->property(kShownProp);
    if (!shown.isValid() || shown.toString() != text) {
        // Set from outside (addTab, setTabText): that is the plain title.
        page->setProperty(kTitleProp, text);
        page->setProperty(kShownProp, text);
        page->setProperty(kMarkProp, false);
    }
}

QString KvTabWidget::pageTitle(int index) const
{
    syncTitle(index);
    QWidget* page = widget(index);
    return page ? page->property(kTitleProp).toString() : QString();
}

bool KvTabWidget::isPageMarked(int index) const
{
    syncTitle(index);
    QWidget* page = widget(index);
    return page && page->property(kMarkProp).toBool();
}

void KvTabWidget::refreshTitle(int index)
{
    QWidget* page = widget(index);
    if (!page)
        return;
    QString shown = page->property(kTitleProp).toString();
    if (page->property(kMarkProp).toBool())
        shown += QLatin1Char('*');
    // The record must equal the text put on the tab; otherwise the next syncTitle() would take
    // "a*" for a plain title and lose the mark.
    page->setProperty(kShownProp, shown);
    setTabText(index, shown);
}

void KvTabWidget::setPageTitle(int index, const QString& title)
{
    QWidget* page = widget(index);
    if (!page)
        return;
    // Without this, a mark belonging to a text already replaced from outside would be carried over
    // to the new title.
    syncTitle(index);
    page->setProperty(kTitleProp, title);
    refreshTitle(index);
}

void KvTabWidget::setPagePath(int index, const QString& path)
{
    QWidget* page = widget(index);
    if (!page)
        return;
    const QString key = pathKey(path);
    page->setProperty(kPathProp, key);
    setTabToolTip(index, QDir::toNativeSeparators(key));
}

QString KvTabWidget::pagePath(int index) const
{
    QWidget* page = widget(index);
    return page ? page->property(kPathProp).toString() : QString();
}

int KvTabWidget::indexOfPath(const QString& path) const
{
    const QString key = pathKey(path);
    // Pages without a file have an empty path too, so an empty key would match the first of them.
    if (key.isEmpty())
        return -1;
    for (int i = 0; i < count(); ++i) {
        if (samePath(pagePath(i), key))
            return i;
    }
    return -1;
}

QString KvTabWidget::pageName(int index) const
{
    const QString path = pagePath(index);
    return path.isEmpty() ? pageTitle(index) : QDir::toNativeSeparators(path);
}

void KvTabWidget::setCurrentModified(const bool& modified)
{
    setPageModified(currentIndex(), modified);
}

void KvTabWidget::setPageModified(int index, bool modified)
{
    QWidget* page = widget(index);
    if (!page)
        return;
    syncTitle(index);
    // A tab without a title gets no mark.
    if (page->property(kTitleProp).toString().isEmpty())
        return;
    page->setProperty(kMarkProp, modified);
    refreshTitle(index);
}

bool KvTabWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tabBar() && event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const int index = tabBar()->tabAt(mouse->localPos().toPoint());
            if (index >= 0)
                closeWidgetAt(index);
            // Left double clicks are consumed even beside the tabs; other buttons pass on to the
            // tab bar.
            return true;
        }
    }
    return false;
}

#include "moc_kvtabwidget.cpp"
