/*
 * Only forwards the owner; calling initPanel is left to the derived class's constructor.
 */
#include "panels/kvoemcapturepanel.h"

KvOemCapturePanel::KvOemCapturePanel(QWidget* owner)
    : KvCapturePanel(owner)
{
}
