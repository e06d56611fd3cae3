#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

class KvNavBar;
class QGroupBox;
class QVBoxLayout;

// A collapsible camera control panel: a header bar above a content group.
// Concrete panels supply the header (icon and title) and the content and call
// initPanel() as the last step of their constructor.
class KvPanel : public QWidget
{
    Q_OBJECT

public:
    explicit KvPanel(QWidget* parent = nullptr);

    virtual bool isCollapsed() const { return m_collapsed; }

    void setContentEnabled(bool enable);
    void setCompactMode(bool on);
    void toggleCompactMode();
    bool isCompact() const { return m_compact; }

    const QString& iconPath() const { return m_iconPath; }
    const QString& title() const { return m_title; }
    KvNavBar* navBar() const { return m_navBar; }
    QGroupBox* content() const { return m_content; }

    // The image at path for both the normal and the disabled mode, so a
    // header icon never looks greyed.
    static QIcon makeHeaderIcon(const QString& path);

public slots:
    void hideGroupBox();

protected:
    virtual void createNavBar() = 0;
    virtual void createContent() = 0;
    virtual void onCollapseChanged() {}

    void initPanel();
    // What createNavBar does in every panel: icon path and translated title
    // kept, the header bar made with owner as its parent.
    void buildNavBar(const QString& iconPath, const char* titleId, QWidget* owner);

    KvNavBar* m_navBar = nullptr;
    QGroupBox* m_content = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QString m_iconPath;
    QString m_title;

private:
    void applyCompact(bool on);

    bool m_collapsed = false;
    bool m_compact = false;
};
