#pragma once

#include <QtGlobal>

// In-place conversions of a 24-bit frame buffer: `height` rows of `width`
// three-byte pixels, each row padded to a multiple of four bytes. Padding
// bytes are never touched. All run on every live frame and allocate nothing.

// Bytes per row of a frame of `bitsPerPixel`, rows padded to four bytes:
// (bitsPerPixel * width + 31) / 32 * 4.
inline qsizetype frameStride(int width, int bitsPerPixel)
{
    return (qsizetype(bitsPerPixel) * width + 31) / 32 * 4;
}

// Bytes per row of a 24-bit frame.
inline qsizetype frameStride24(int width)
{
    return frameStride(width, 24);
}

// Exchanges row i with row height - 1 - i (bottom-up becomes top-down).
void flipRows24(uchar* data, int width, int height);
// Exchanges pixel j with pixel width - 1 - j in every row.
void mirrorRows24(uchar* data, int width, int height);
// Exchanges byte 0 and byte 2 of every pixel (B,G,R becomes R,G,B and back).
void swapRedBlue24(uchar* data, int width, int height);
// flipRows24 and swapRedBlue24 in one pass, for the row pairs
// (i, height - 1 - i) with firstPair <= i < endPair; the middle row of an odd
// height is no pair (swapRedBlue24 it alone). Disjoint ranges may run at once.
void flipSwapRowPairs24(uchar* data, int width, int height, int firstPair, int endPair);
// Copies rows firstRow <= y < endRow of the top-down R,G,B image that the raw
// frame src (bottom-up B,G,R) holds into dst, whose rows are dstStride bytes
// apart: dst row y is src row height - 1 - y with red and blue exchanged.
// Reads each source byte and writes each destination byte once; the bytes of
// dst beyond 3 * width in a row are not written. Disjoint ranges may run at
// once; src and dst must not overlap.
void flipSwapCopyRows24(const uchar* src, int width, int height, uchar* dst, qsizetype dstStride, int firstRow,
                        int endRow);
