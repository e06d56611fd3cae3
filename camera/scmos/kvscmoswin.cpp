// The capture graph of an sCMOS device: building, running, resolution
// changes and the frame step.
#include "camera/scmos/kvscmoswin.h"
#include "base/pixelhelpers.h"

#include <cstring>

#include "camera/scmos/csamplegrabbercb.h"
#include "camera/scmos/scmosdeviceids.h"
#include "camera/scmos/sensorcama.h"
#include "camera/scmos/sensorcamb.h"
#include "camera/scmos/sensorcamc.h"
#include "camera/scmos/sensorcamd.h"
#include "camera/scmos/sensorcame.h"
#include "camera/scmos/sensorcamf.h"
#include "camera/scmos/sensorcamg.h"
#include "camera/scmos/sensorcamh.h"
#include "camera/scmos/sensorcamj.h"

namespace {
// The caller owns the result. Null for None is a normal outcome: the device then has no extension
// unit and the xu paths report failure.
KVSCMOSXUWIN* newModelObject(eSensorModel model)
{
    switch (model) {
    case eSensorModel::A: return new SensorCamA;
    case eSensorModel::B: return new SensorCamB;
    case eSensorModel::C: return new SensorCamC;
    case eSensorModel::D: return new SensorCamD;
    case eSensorModel::E: return new SensorCamE;
    case eSensorModel::F: return new SensorCamF;
    case eSensorModel::G: return new SensorCamG;
    case eSensorModel::H: return new SensorCamH;
    case eSensorModel::J: return new SensorCamJ;
    case eSensorModel::None: break;
    }
    return nullptr;
}
} // namespace

KVSCMOSWIN::KVSCMOSWIN(const QString& devicePath, std::shared_ptr<kvvin::DeviceMoniker> moniker)
    : m_path(devicePath), m_moniker(std::move(moniker))
{
    // Kind and model come from the path alone; the device itself is not bound until buildSource().
    m_kind = scmosKindOfPath(devicePath);
    m_xu = newModelObject(sensorModelOfPath(devicePath));
    m_hasXu = m_xu != nullptr;
}

KVSCMOSWIN::~KVSCMOSWIN()
{
    // close() has already stopped the graph and released the grabber, so nothing calls into the
    // sink when it is deleted.
    delete m_callback;
    delete m_xu;
}

void KVSCMOSWIN::close()
{
    // The order matters: stop() ends the streaming thread, teardown() still needs the graph and
    // source, and releaseAll() then drops them. The caller must not touch the pointer after this
    // call.
    stop();
    teardown();
    releaseAll();
    m_moniker.reset();
    delete this;
}

bool KVSCMOSWIN::start()
{
    if (m_running)
        stop();
    if (m_built)
        teardown();
    releaseAll();
    // Each step runs only if the one before succeeded. The builders return negative codes on
    // failure, while run() returns 1 or 0, hence the two kinds of test.
    return buildSource() >= 0 && buildPreview() >= 0 && run() != 0;
}

QVector<QSize> KVSCMOSWIN::resolutions() const
{
    return m_resolutions;
}

// Creates the graph, binds the device and collects its control interfaces and resolutions. Returns
// 0 on success and leaves the preview branch to buildPreview().
int KVSCMOSWIN::buildSource()
{
    if (!m_graph)
        m_graph = kvvin::createCaptureGraph();
    if (!m_graph)
        return kvvin::kFail;
    int r = m_moniker ? m_moniker->bindSource(&m_source) : kvvin::kFail;
    // Success is judged by the source object, not by the code: a non-negative result without a
    // source becomes kFail, so start() cannot go on without one.
    if (!m_source) {
        releaseAll();
        return r < 0 ? r : kvvin::kFail;
    }
    m_cameraControl = m_source->cameraControl();
    if (!m_cameraControl)
        return kvvin::kNoInterface;
    m_procAmp = m_source->procAmp();
    if (!m_procAmp)
        return kvvin::kNoInterface;
    r = m_graph->addFilter(m_source, "Source");
    if (r != 0) {
        releaseAll();
        return r;
    }
    // Binding gave a new source object, so the extension unit is attached again on each build.
    if (m_xu)
        m_xu->attach(m_source.get());
    // Without a stream configuration the resolution list stays empty and run() later refuses to
    // start.
    if (std::shared_ptr<kvvin::OutputPin> capture = m_source->pin(kvvin::PinCategory::Capture))
        m_streamConfig = capture->streamConfig();

    m_resolutions.clear();
    int count = 0;
    if (m_streamConfig && m_streamConfig->capabilityCount(&count) >= 0) {
        // Keeps each size once, in device order: 1920x1080 offered in two pixel formats gives one
        // entry. An index into m_resolutions is therefore not a capability index. Height may be
        // negative for top-down formats, so its absolute value is used.
        for (int i = 0; i < count; ++i) {
            kvvin::VideoFormat f;
            if (m_streamConfig->capability(i, &f) < 0 || f.width == 0)
                continue;
            const QSize size(f.width, qAbs(f.height));
            if (!m_resolutions.contains(size))
                m_resolutions.append(size);
        }
    }
    if (dropsLastResolution(m_path) && !m_resolutions.isEmpty())
        m_resolutions.removeLast();
    m_videoControl = m_source->videoControl();
    return 0;
}

// Adds the grabber, renders the preview stream into it and tries the still branch. Returns 1 if
// already built, 0 when built now and a negative code on failure. A still branch that cannot be
// made does not fail the preview.
int KVSCMOSWIN::buildPreview()
{
    if (m_built)
        return 1;
    if (m_running)
        return kvvin::kFail;
    if (!m_source || !m_graph)
        return kvvin::kInvalidArg;
    m_grabber = kvvin::createSampleGrabber();
    if (!m_grabber)
        return kvvin::kFail;
    int r = m_graph->addFilter(m_grabber, "SampleGrabber");
    if (r < 0)
        return r;

    kvvin::VideoFormat current;
    // MJPEG samples are taken compressed and decoded in the sink; for other formats the grabber
    // asks for RGB24, which the sink only copies. A format that cannot be read counts as not
    // MJPEG.
    const bool mjpeg = m_streamConfig && m_streamConfig->format(&current) >= 0
                       && current.subtype == kvvin::Subtype::MJPG;
    r = m_grabber->setMediaType(mjpeg ? kvvin::Subtype::MJPG : kvvin::Subtype::RGB24);
    if (r < 0)
        return r;
    m_grabber->setOneShot(false);
    m_grabber->setBufferSamples(true);
    // The graph is stopped here: the old callback is not in use.
    delete m_callback;
    // A new sink starts with no buffer and no decoder. Its mjpeg flag must be set before run(),
    // because prepare() uses it to decide whether to open a decoder.
    m_callback = new CSampleGrabberCB;
    m_callback->mjpeg = mjpeg;
    m_callback->callback = &KVSCMOSWIN::onGrabbedFrame;
    m_callback->user = this;
    r = m_grabber->setCallback(m_callback, 1);
    if (r < 0)
        return r;

    r = m_graph->renderStream(kvvin::PinCategory::Preview, m_source.get(), nullptr, m_grabber.get());
    // kNoPreviewPin is accepted beside kOk, so a device without a preview pin of its own is not
    // rejected.
    if (r != kvvin::kOk && r != kvvin::kNoPreviewPin) {
        m_built = false;
        // Rendering may have left some filters connected; they are removed so that a later attempt
        // starts from the bare source.
        teardown();
        return r;
    }

    // The still pin and its configuration survive teardown(), so a resolution change reuses them.
    // When the branch cannot be made, m_videoControl is dropped too, and later rebuilds skip this
    // block until buildSource() fetches it again.
    if (m_videoControl) {
        if (!m_stillPin)
            m_stillPin = m_source->pin(kvvin::PinCategory::Still);
        if (!m_stillPin) {
            m_videoControl.reset();
        } else {
            if (!m_stillConfig)
                m_stillConfig = m_stillPin->streamConfig();
            if (!m_stillConfig) {
                m_videoControl.reset();
                m_stillPin.reset();
                m_built = true;
                return 0;
            }
            if (!buildStill()) {
                m_videoControl.reset();
                m_stillPin.reset();
                m_stillConfig.reset();
                m_stillGrabber.reset();
            }
        }
    }
    m_built = true;
    return 0;
}

bool KVSCMOSWIN::buildStill()
{
    // The null renderer discards its samples and serves only to give the still branch an end.
    std::shared_ptr<kvvin::Filter> renderer = kvvin::createNullRenderer();
    if (!renderer || m_graph->addFilter(renderer, "NullRender") < 0)
        return false;
    m_stillGrabber = kvvin::createSampleGrabber();
    if (!m_stillGrabber || m_graph->addFilter(m_stillGrabber, "StillSampleGrabber") < 0)
        return false;
    if (m_stillGrabber->setMediaType(kvvin::Subtype::RGB24) < 0)
        return false;
    m_stillGrabber->setOneShot(false);
    m_stillGrabber->setBufferSamples(false);
    const int r = m_graph->renderStream(kvvin::PinCategory::Still, m_source.get(), m_stillGrabber.get(),
                                        renderer.get());
    // The preview is already rendered in the same graph, so just these two filters are taken out.
    if (r < 0) {
        m_graph->removeFilter(m_stillGrabber.get());
        m_graph->removeFilter(renderer.get());
        return false;
    }
    return true;
}

// Returns 1 when the graph is running, including when it already was, and 0 on failure. Both build
// steps must have succeeded first.
int KVSCMOSWIN::run()
{
    if (m_running)
        return 1;
    if (!m_built || !m_graph || !m_callback)
        return 0;
    // The current format is read again here, so the sink's buffer and decoder match what the
    // stream is set to now.
    kvvin::VideoFormat f;
    if (!m_streamConfig || m_streamConfig->format(&f) < 0)
        return 0;
    // The geometry and the decoder are in place before the first sample.
    if (!m_callback->prepare(f.width, qAbs(f.height)))
        return 0;
    if (m_graph->run() < 0) {
        // Reported as a failure: a camera that opens without frames helps no one.
        m_graph->stop();
        return 0;
    }
    m_running = true;
    return 1;
}

// Returns 1 if it stopped a running graph and 0 if there was nothing to stop. m_running is set
// only with a graph in place and cleared when the graph is released, so m_graph needs no check.
int KVSCMOSWIN::stop()
{
    if (!m_running)
        return 0;
    m_graph->stop(); // joins the streaming thread
    m_running = false;
    return 1;
}

// Takes down the branches but keeps the graph, source and stream configuration, so setResolution()
// can change the format and rebuild without binding the device again. The graph must be stopped
// first.
int KVSCMOSWIN::teardown()
{
    if (m_graph && m_grabber)
        m_graph->removeFilter(m_grabber.get());
    m_grabber.reset();
    if (m_graph && m_stillGrabber)
        m_graph->removeFilter(m_stillGrabber.get());
    m_stillGrabber.reset();
    // Filters that rendering inserted on its own are not held in members; walking the connections
    // from the source finds them.
    if (m_source)
        removeDownstream(m_source.get());
    m_built = false;
    return 0;
}

int KVSCMOSWIN::removeDownstream(kvvin::Filter* filter)
{
    if (!m_graph || !filter)
        return kvvin::kPointer;
    // Works from the far end back, because a filter's own peers can no longer be reached once it
    // is removed. For source, X, Y in a chain, Y is removed first, then X; the filter passed in
    // stays.
    for (const std::shared_ptr<kvvin::Filter>& peer : m_graph->downstream(filter)) {
        removeDownstream(peer.get());
        m_graph->disconnect(filter, peer.get());
        m_graph->removeFilter(peer.get());
    }
    return 0;
}

// The moniker is kept so that start() can bind the device again; the resolution list, sink and
// extension unit are kept too.
int KVSCMOSWIN::releaseAll()
{
    if (m_graph && m_running)
        m_graph->stop();
    m_running = false;
    m_graph.reset();
    m_source.reset();
    m_streamConfig.reset();
    m_grabber.reset();
    m_videoControl.reset();
    m_stillPin.reset();
    m_stillConfig.reset();
    m_stillGrabber.reset();
    m_cameraControl.reset();
    m_procAmp.reset();
    return 0;
}

// Changes the stream format with the branches taken down, then rebuilds and runs. A false result
// after the index check can leave the device stopped.
bool KVSCMOSWIN::setResolution(int index)
{
    if (!m_graph || !m_streamConfig || index < 0 || index >= m_resolutions.size())
        return false;
    stop();
    if (m_built)
        teardown();
    kvvin::VideoFormat f;
    if (m_streamConfig->format(&f) < 0)
        return false;
    const QSize want = m_resolutions.at(index);
    if (f.width != want.width() || qAbs(f.height) != want.height()) {
        f.width = want.width();
        f.height = want.height();
        // The image size must follow the new dimensions; the other fields, such as the subtype,
        // keep their current values.
        f.imageSize = long(frameStride(f.width, f.bitCount)) * qAbs(f.height);
        m_streamConfig->setFormat(f);
        // Reads the format back so that the geometry below follows what the device reports, not
        // what was asked for.
        m_streamConfig->format(&f);
    }
    if (m_xu) {
        // The full size takes the largest width and the largest height separately: 3840x2160 and
        // 3072x3072 give 3840x3072.
        int fullW = 0, fullH = 0;
        for (const QSize& s : m_resolutions) {
            fullW = qMax(fullW, s.width());
            fullH = qMax(fullH, s.height());
        }
        const int w = f.width, h = qAbs(f.height);
        m_xu->setGeometry(w, h, fullW, fullH);
        // Centres the exposure window on the middle fifth of each axis. For 1920x1080 the edges
        // are left 768, top 432, right 1152 and bottom 648.
        m_xu->storeWindowEdge(KVSCMOSXUWIN::TypeAeLeft, w * 400 / 1000);
        m_xu->storeWindowEdge(KVSCMOSXUWIN::TypeAeTop, h * 400 / 1000);
        m_xu->storeWindowEdge(KVSCMOSXUWIN::TypeAeRight, w * 600 / 1000);
        m_xu->set(KVSCMOSXUWIN::TypeAeBottom, h * 600 / 1000);
    }
    return buildPreview() >= 0 && run() != 0;
}

// Reports the stream's current format, not an entry of the list; 0x0 means there is no readable
// format, as before start().
QSize KVSCMOSWIN::frameSize() const
{
    kvvin::VideoFormat f;
    if (!m_streamConfig || m_streamConfig->format(&f) < 0)
        return QSize(0, 0);
    return QSize(f.width, qAbs(f.height));
}

void KVSCMOSWIN::onGrabbedFrame(void* device, int width, int height, unsigned char* data)
{
    auto* self = static_cast<KVSCMOSWIN*>(device);
    // Rows are stored bottom-up, so the last row in memory is the top of the picture. With a
    // height of 480, row 478 is copied over row 479; a single-row frame has no neighbour to copy.
    if (height >= 2) {
        // The topmost picture row repeats the row below it.
        const size_t stride = size_t(frameStride24(width));
        std::memcpy(data + stride * size_t(height - 1), data + stride * size_t(height - 2), stride);
    }
    // Receivers need a direct connection or their own copy: a queued slot would run after the
    // buffer may have been refilled.
    emit self->imageCome(data, width, height);
}
