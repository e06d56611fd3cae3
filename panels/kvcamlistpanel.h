#pragma once

#include <QList>

#include "panels/kvcamlist.h"
#include "panels/kvpanel.h"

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

    QVBoxLayout* listLayout() const { return m_list; }

signals:
    void camClicked(KVCamList entry);

protected:
    void createNavBar() override;
    void createContent() override;

private slots:
    void onCamClicked(int row);

private:
    QWidget* m_owner = nullptr;
    QVBoxLayout* m_list = nullptr;
    QList<KVCamList> m_entries;
};
