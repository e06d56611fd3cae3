// Where the camera classes plug into the control panel. The camera folder
// provides KvUCamera, KvNCamera and KvSCamera; until they are linked in no
// camera object can be made, so a click on a camera entry is reported as a
// failed open and everything below stays unreached.
#include "panels/kvctrlpanel.h"

#include <QSize>

#include "app/mainwindow.h"
#include "measure/kvvideoview.h"

KvCamera* KvCtrlPanel::createCamera(const KVCamList&)
{
    return nullptr;
}

int KvCtrlPanel::startCamera()
{
    return -1;
}

void KvCtrlPanel::releaseCamera()
{
}

QSize KvCtrlPanel::cameraFrameSize() const
{
    return QSize();
}

QString KvCtrlPanel::cameraTitle() const
{
    return QString();
}

KvCtrlPanel::CameraTexts KvCtrlPanel::cameraTexts() const
{
    return CameraTexts();
}

KvView* KvCtrlPanel::createLivePage()
{
    MainWindow* w = MainWindow::instance;
    return w ? w->createVideoView() : nullptr;
}

void KvCtrlPanel::expTimeRangeText(QString*, QString*) const
{
}

void KvCtrlPanel::onQuickSaveImage()
{
}

void KvCtrlPanel::onProcess(int)
{
}
