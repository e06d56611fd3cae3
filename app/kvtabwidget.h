#pragma once

#include <QTabWidget>

class KvView;
class QMenu;

// The central widget of the main window: one tab per page. Closing a page
// asks first when it holds unsaved work and always deletes the page once
// its tab is gone. The modified mark ("*") of the current tab is kept apart
// from the title, so a title that itself holds "*" keeps it. A page shown
// from a file keeps that file's path: it finds the page (two files of one
// name from two folders are two pages) and is the tab's tooltip.
class KvTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit KvTabWidget(QWidget* parent = nullptr);

    // Closes every page but the tab at index keep (-1: every page); false
    // when the user cancelled or a page could not be saved: the closing
    // stops there, and that page and every one not yet visited stay open.
    bool closeAllExcept(int keep);
    // Shows or removes the modified mark on the current tab.
    void setCurrentModified(const bool& modified);
    // The same for the tab at index, current or not.
    void setPageModified(int index, bool modified);

    // The title of a tab without its modified mark, and setting it while
    // keeping the mark.
    QString pageTitle(int index) const;
    void setPageTitle(int index, const QString& title);
    bool isPageMarked(int index) const;

    // The file a page shows (empty for none), its tab's tooltip; and the
    // tab of a file, -1 when no page shows it.
    void setPagePath(int index, const QString& path);
    QString pagePath(int index) const;
    int indexOfPath(const QString& path) const;
    // How the save question names the page: its file, else its title.
    QString pageName(int index) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void closeWidgetAt(int index);
    void onCloseAct();
    void onCloseOtherAct();

private:
    void showTabMenu();
    // Makes the page of a tab current and asks whether to save it.
    int askToSave(int index, int buttons);
    // Saves (when asked) and closes the page of a tab; false keeps it open.
    bool closePage(int index, bool save);
    // The title as shown: the plain title, plus "*" when marked.
    void refreshTitle(int index);
    // Takes up a title set from outside with setTabText.
    void syncTitle(int index) const;

    QMenu* m_menu = nullptr;
};
