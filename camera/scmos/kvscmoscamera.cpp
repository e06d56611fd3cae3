/*
 * Gives the hotplug slot a default body that ignores both lists.
 */
#include "camera/scmos/kvscmoscamera.h"

void KVSCMOSCAMERA::onUVCCamHotplug(QVector<QString>, QVector<QString>) {}

#include "moc_kvscmoscamera.cpp"
