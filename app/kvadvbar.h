#pragma once

#include <QToolBar>

#include "camera/cameratypes.h"

class QAction;

// Processing tool bar: one action for live stitching and one for extended
// depth of field. Every emission of process() is a toggle request; the open
// camera stops what runs, or else starts the given mode.
class KvAdvBar : public QToolBar
{
    Q_OBJECT

public:
    explicit KvAdvBar(QWidget* parent = nullptr);

    void setActionsEnabled(bool enable);
    // Clears the running mode, if any, and asks for it to stop.
    void stopRunning();

    QAction* stitchAction() const { return m_stitch; }
    QAction* edfAction() const { return m_edf; }
    bool isStitchRunning() const { return m_stitchRunning; }
    bool isEdfRunning() const { return m_edfRunning; }

signals:
    void process(eAdvMode mode);

private slots:
    void onEVFActionClicked();
    void onEDFActionClicked();

private:
    bool m_stitchRunning = false;
    bool m_edfRunning = false;
    QAction* m_stitch = nullptr;
    QAction* m_edf = nullptr;
};
