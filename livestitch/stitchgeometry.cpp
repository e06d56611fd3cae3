/*
 * Integer and rectangle helpers: one rounding rule, the template size built on it, and the
 * clamping of a rectangle into an image.
 */
#include "livestitch/stitchgeometry.h"

#include <algorithm>
#include <cmath>

namespace kvstitch {

int roundHalfAway(double v)
{
    return int(std::round(v));
}

int templateSide(int w, int h)
{
    const double root = std::pow(double(w) * double(h), 0.25);
    // An image of 1920 x 1080 has the root 37.95; half of it is 18.97, rounded 19, which gives a
    // side of 190.
    return roundHalfAway(root * 0.5) * 10;
}

cv::Rect fitRect(cv::Rect r, cv::Size image)
{
    if (image.width <= 0 || image.height <= 0)
        return cv::Rect();
    r.width = std::max(0, std::min(r.width, image.width));
    r.height = std::max(0, std::min(r.height, image.height));
    // The size is cut first, so image.width - r.width cannot be negative here.
    r.x = std::max(0, std::min(r.x, image.width - r.width));
    r.y = std::max(0, std::min(r.y, image.height - r.height));
    return r;
}

} // namespace kvstitch
