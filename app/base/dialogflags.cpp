/*
 * CustomizeWindowHint drops the default title-bar hints, leaving those named here.
 */
#include "app/base/dialogflags.h"

Qt::WindowFlags dialogWindowFlags()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}
