#pragma once

#include <opencv2/core.hpp>

// Grey values of RGB rows as cv::cvtColor (COLOR_RGB2GRAY) gives them for
// 8-bit images: (R * 9798 + G * 19235 + B * 3735 + 2^14) >> 15.
class CEdfGreyRows
{
public:
    static void grey(const uchar* rgb, uchar* grey, int pixels);
};
