#include "videowriter.h"

#include "mp4writer.h"
#include "serwriter.h"

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace kovranam {

namespace {
std::string lowerExtension(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}
} // namespace

VideoWriter::Fault VideoWriter::faultOf(int error)
{
    // A file-size limit stops a file the way a full disk does.
    return (error == ENOSPC || error == EDQUOT || error == EFBIG) ? Fault::NoSpace : Fault::Io;
}

bool VideoWriter::validOptions(const Options& o)
{
    constexpr int kMaxSide = 16384;
    return o.width > 0 && o.height > 0 && o.width <= kMaxSide && o.height <= kMaxSide;
}

std::unique_ptr<VideoWriter> VideoWriter::create(const std::string& utf8Path, const Options& options)
{
    if (utf8Path.empty() || !validOptions(options))
        return nullptr;
    Options o = options;
    // The caller passes the measured frame rate, which is 0 before the first
    // second of streaming has passed; the time stamps carry the real timing.
    o.fps = o.fps > 0 ? std::min(o.fps, 1000) : 25;
    o.bitRate = o.bitRate > 0 ? o.bitRate : 10000000;
    o.keyInterval = std::clamp(o.keyInterval, 1, 1000);

    const std::string ext = lowerExtension(utf8Path);
    if (ext == ".mp4")
        return Mp4Writer::open(utf8Path, o);
    if (ext == ".ser")
        return SerWriter::open(utf8Path, o);
    return nullptr;
}

} // namespace kovranam
