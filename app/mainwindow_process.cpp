// The processing result pages the camera asks for when EDF or stitching
// starts. They have the tab widget as parent and are added by the camera.
#include "app/mainwindow.h"

#include "app/kvtabwidget.h"
#include "edf/kvedfview.h"
#include "livestitch/kvstitchview.h"

KvView* MainWindow::createEdfView(ePOS corner)
{
    switch (corner) {
    case ePosTopLeft:
    case ePosTopRight:
    case ePosBottomRight:
        break;
    default:
        corner = ePosBottomLeft;
        break;
    }
    return new KvEdfView(m_tabWidget, corner);
}

KvView* MainWindow::createStitchView()
{
    return new KvStitchView(m_tabWidget);
}
