#pragma once

#include <QString>

// CFITSIO's short text for one of its status codes, for the FITS reader's
// and writer's messages.
QString fitsStatusText(int status);
