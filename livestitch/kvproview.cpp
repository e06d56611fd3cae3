#include "livestitch/kvproview.h"

#include "base/texttable.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvviewhost.h"

KvProView::KvProView(QWidget* parent)
    : KvView(parent)
{
}

eViewType KvProView::viewType() const { return eProcessView; }

bool KvProView::isModified() const { return !m_saved; }

void KvProView::updateFrame(const uchar*, int, int) {}

bool KvProView::closeRequest(bool save)
{
    const bool wasRunning = isRunning();
    setRunning(false);
    // The processing of a page that goes ends with it: the processing bar
    // and the camera hear of it while the page still exists.
    if (wasRunning)
        emit close(viewType());
    // A run that came to nothing (a stitch page with no frame stitched)
    // leaves nothing to save.
    if (!save || !isModified())
        return true;
    KvViewHost* host = KvViewHost::instance();
    const bool withLayer = host ? host->layerMode() : true;
    return !saveTo(false, withLayer).isEmpty();
}

QString KvProView::processResolutionText() const
{
    double resolution = 0;
    if (KvMeasureManager* m = const_cast<KvProView*>(this)->measureManager())
        resolution = m->resolution();
    const QString number = resolution > 0 ? QString::number(resolution, 'f', 2) : QStringLiteral("NA");
    return textById("ids_res") + QStringLiteral(": ") + number + QLatin1Char(' ') + textById("IDD_CALIBRATE.pm");
}

#include "moc_kvproview.cpp"
