#include "mp4writer.h"

#include "simconfig.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace kovranam {

namespace {
const AVCodec* pickEncoder()
{
    // The control file may ask for MPEG-4 Part 2, the encoder of systems
    // without libx264.
    const bool wantMpeg4 = kovrasim::SimConfig::fromEnvironment().value("kovranam", "mp4codec") == "mpeg4";
    if (!wantMpeg4) {
        if (const AVCodec* c = avcodec_find_encoder_by_name("libx264"))
            return c;
    }
    return avcodec_find_encoder(AV_CODEC_ID_MPEG4);
}
} // namespace

const char* Mp4Writer::encoderName()
{
    const AVCodec* c = pickEncoder();
    return c ? c->name : "";
}

std::unique_ptr<VideoWriter> Mp4Writer::open(const std::string& path, const Options& o)
{
    std::unique_ptr<Mp4Writer> w(new Mp4Writer);
    if (!w->setUp(path, o)) {
        const bool created = w->m_created;
        w->release();
        w->m_sink.close();
        if (created)
            ::unlink(path.c_str());
        return nullptr;
    }
    return w;
}

bool Mp4Writer::setUp(const std::string& path, const Options& o)
{
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
    m_width = o.width;
    m_height = o.height;
    m_fps = std::max(1, o.fps);
    // 4:2:0 chroma needs even sides: an odd last column or row is left out.
    const int encW = o.width & ~1;
    const int encH = o.height & ~1;
    if (encW < 2 || encH < 2)
        return false;

    const AVCodec* enc = pickEncoder();
    if (!enc)
        return false;
    if (avformat_alloc_output_context2(&m_fmt, nullptr, "mp4", path.c_str()) < 0 || !m_fmt)
        return false;
    m_stream = avformat_new_stream(m_fmt, nullptr);
    m_codec = avcodec_alloc_context3(enc);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_stream || !m_codec || !m_frame || !m_packet)
        return false;

    m_codec->width = encW;
    m_codec->height = encH;
    m_codec->pix_fmt = AV_PIX_FMT_YUV420P;
    m_codec->time_base = AVRational { 1, m_fps };
    m_codec->framerate = AVRational { m_fps, 1 };
    m_codec->bit_rate = o.bitRate;
    m_codec->gop_size = o.keyInterval;
    if (m_fmt->oformat->flags & AVFMT_GLOBALHEADER)
        m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // No B-frames: each frame is written in the order it was taken, with
    // its capture time as its decoding time. With them the encoder holds
    // frames back and dates the first ones by the times of later frames, so
    // that a camera whose frames come unevenly (a busy machine) gets a file
    // that starts late and lasts up to a second more than was recorded.
    m_codec->max_b_frames = 0;
    AVDictionary* codecOpts = nullptr;
    if (enc->id == AV_CODEC_ID_H264)
        av_dict_set(&codecOpts, "preset", "veryfast", 0);
    const int opened = avcodec_open2(m_codec, enc, &codecOpts);
    av_dict_free(&codecOpts);
    if (opened < 0)
        return false;

    m_stream->time_base = AVRational { 1, m_fps };
    m_stream->avg_frame_rate = AVRational { m_fps, 1 };
    m_stream->r_frame_rate = AVRational { m_fps, 1 };
    if (avcodec_parameters_from_context(m_stream->codecpar, m_codec) < 0)
        return false;

    m_frame->format = AV_PIX_FMT_YUV420P;
    m_frame->width = encW;
    m_frame->height = encH;
    if (av_frame_get_buffer(m_frame, 0) < 0)
        return false;

    m_sws = sws_getContext(encW, encH, AV_PIX_FMT_BGR24, encW, encH, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                           nullptr, nullptr);
    if (!m_sws)
        return false;

    if (!m_sink.open(path))
        return false;
    m_created = true;
    m_fmt->pb = m_sink.io();
    m_fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* muxOpts = nullptr;
    av_dict_set(&muxOpts, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
    av_dict_set(&muxOpts, "frag_duration", "1000000", 0);
    const int header = avformat_write_header(m_fmt, &muxOpts);
    av_dict_free(&muxOpts);
    if (header < 0)
        return false;
    m_headerWritten = true;
    return true;
}

Mp4Writer::~Mp4Writer()
{
    if (!m_finished && m_headerWritten)
        finish();
    release();
}

bool Mp4Writer::drain(bool flushing)
{
    for (;;) {
        const int r = avcodec_receive_packet(m_codec, m_packet);
        if (r == AVERROR(EAGAIN) || (flushing && r == AVERROR_EOF))
            return true;
        if (r < 0)
            return false;
        // A frame lasts until the next: the sum of the durations is the
        // time recorded, and the fragments join without a gap.
        m_packet->duration = durationOf(m_packet->pts);
        av_packet_rescale_ts(m_packet, m_codec->time_base, m_stream->time_base);
        m_packet->stream_index = m_stream->index;
        const int w = av_interleaved_write_frame(m_fmt, m_packet);
        av_packet_unref(m_packet);
        if (w < 0 || (m_fmt->pb && m_fmt->pb->error < 0))
            return false;
    }
}

int64_t Mp4Writer::durationOf(int64_t pts) const
{
    const auto next = std::upper_bound(m_framePts.begin(), m_framePts.end(), pts);
    return next == m_framePts.end() ? 1 : *next - pts;
}

VideoWriter::Fault Mp4Writer::fault() const
{
    return m_sink.fault();
}

void Mp4Writer::setFailed()
{
    m_failed = true;
    m_sink.markFailed(); // a no-op when the file itself failed first
}

VideoWriter::Outcome Mp4Writer::write(const uint8_t* bottomUpBgr, uint64_t timeStampMs)
{
    if (!m_headerWritten || m_failed || m_finished || !bottomUpBgr)
        return Outcome::Failed;
    if (!m_haveFirst) {
        m_haveFirst = true;
        m_firstMs = timeStampMs;
    }
    // The frame slot of the capture time, after the slot of the frame before.
    const double exact = timeStampMs >= m_firstMs ? double(timeStampMs - m_firstMs) * m_fps / 1000.0 : 0.0;
    const int64_t pts = std::max<int64_t>(std::llround(exact), m_lastPts + 1);
    if (double(pts) - exact > 1.0)
        return Outcome::Skipped;
    m_lastPts = pts;
    m_framePts.push_back(pts);
    // The encoder holds back far fewer frames than these.
    if (m_framePts.size() > 256)
        m_framePts.pop_front();

    if (av_frame_make_writable(m_frame) < 0) {
        setFailed();
        return Outcome::Failed;
    }
    // Start at the picture's top row (the last one in memory) and walk up.
    const int stride = rowBytes(m_width);
    const uint8_t* src[1] = { bottomUpBgr + size_t(m_height - 1) * size_t(stride) };
    const int srcStride[1] = { -stride };
    sws_scale(m_sws, src, srcStride, 0, m_codec->height, m_frame->data, m_frame->linesize);
    m_frame->pts = pts;

    if (avcodec_send_frame(m_codec, m_frame) < 0 || !drain(false)) {
        setFailed();
        return Outcome::Failed;
    }
    return Outcome::Written;
}

bool Mp4Writer::finish()
{
    if (m_finished)
        return !m_failed;
    m_finished = true;
    if (!m_headerWritten)
        return false;
    bool ok = !m_failed;
    if (ok) {
        if (avcodec_send_frame(m_codec, nullptr) < 0 || !drain(true))
            ok = false;
        if (av_write_trailer(m_fmt) < 0)
            ok = false;
        if (m_fmt->pb && m_fmt->pb->error < 0)
            ok = false;
    }
    // After a failure the file is cut back to what plays (or removed).
    if (!ok)
        m_sink.markFailed();
    m_fmt->pb = nullptr;
    if (!m_sink.close())
        ok = false;
    m_failed = !ok;
    return ok;
}

void Mp4Writer::release()
{
    // The file belongs to the sink, which closes it.
    if (m_fmt)
        m_fmt->pb = nullptr;
    sws_freeContext(m_sws);
    m_sws = nullptr;
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_codec);
    if (m_fmt)
        avformat_free_context(m_fmt);
    m_fmt = nullptr;
}

} // namespace kovranam
