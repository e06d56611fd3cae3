#pragma once

#include <QtGlobal>

// Turns a raw frame (bottom-up rows, B,G,R, rows padded to 4 bytes) into
// top-down R,G,B rows in place, in one pass over the buffer: the same result
// as flipRows24 followed by swapRedBlue24. Padding bytes are not touched.
void flipSwapRows24(uchar* data, int width, int height);
