#include "support_panels.h"

#include <QFile>
#include <QTemporaryDir>

#include "app/mainwindow.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvctrlpanel.h"
#include "support_modal.h"

namespace kvtest {

bool writeSimConfig(const QTemporaryDir& dir, const QString& text)
{
    QFile f(dir.path() + "/sim.conf");
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(text.toUtf8());
    f.close();
    qputenv("KOVRA_SIM_CONFIG", (dir.path() + "/sim.conf").toLocal8Bit());
    return true;
}

bool openCameraOfKind(MainWindow* window, int kind)
{
    KvCtrlPanel* ctrl = window->ctrlPanel();
    if (kind == 2)
        emit ctrl->eventHotPlug();
    for (const KVCamList& e : ctrl->camListPanel()->entries()) {
        if (e.kind != kind)
            continue;
        const QStringList boxes = closeModalsDuring([&] { ctrl->onCamClicked(e); });
        return boxes.isEmpty() && ctrl->isCameraOpen();
    }
    return false;
}

} // namespace kvtest
