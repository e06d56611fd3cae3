#pragma once

#include <QList>

#include "panels/kvcamlist.h"
#include "panels/kvpanel.h"

class KvLabel;
class QVBoxLayout;

// Topmost panel of the side dock: one clickable name per camera found by the
// last enumeration. The container fills and clears it.
class KvCamListPanel : public KvPanel
{
    Q_OBJECT

public:
    explicit KvCamListPanel(QWidget* owner);

    // Appends a row unless an entry of the same kind and name is listed.
    void addCamera(const QString& name, eCameraKind kind, int index);
    void clearCameras();
    QList<KVCamList> entries() const { return m_entries; }
    // The camera that is open, by its entry's kind and name (eCameraNone:
    // none): its row stays underlined and the other rows do not underline
    // under the pointer; rows added later follow it.
    void setOpenCamera(eCameraKind kind, const QString& name);

    QVBoxLayout* listLayout() const { return m_list; }

signals:
    void camClicked(KVCamList entry);

protected:
    void createNavBar() override;
    void createContent() override;

private slots:
    void onCamClicked(int row);

private:
    void markRow(KvLabel* label) const;

    QWidget* m_owner = nullptr;
    QVBoxLayout* m_list = nullptr;
    QList<KVCamList> m_entries;
    eCameraKind m_openKind = eCameraNone;
    QString m_openName;
};
