/*
 * Fetches CFITSIO's message for a status into a QString.
 */
#include "base/fitsstatus.h"

#include <fitsio.h>

QString fitsStatusText(int status)
{
    char text[FLEN_STATUS] = {};
    fits_get_errstatus(status, text);
    return QString::fromLatin1(text);
}
