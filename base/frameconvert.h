#pragma once

#include <QtGlobal>

// The conversions of a raw frame (bottom-up rows, B,G,R, rows padded to 4
// bytes) into top-down R,G,B rows, shared on the row pool for large frames.

// In place, in one pass over the buffer: the same result as flipRows24
// followed by swapRedBlue24. Padding bytes are not touched.
void flipSwapRows24(uchar* data, int width, int height);

// Into dst (rows dstStride bytes apart, at least 3 * width), while copying:
// one read of the frame and one write of dst. The frame is left as it is;
// the bytes of dst beyond 3 * width in a row are not written.
void flipSwapCopy24(const uchar* src, int width, int height, uchar* dst, qsizetype dstStride);
