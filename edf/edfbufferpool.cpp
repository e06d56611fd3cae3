#include "edf/edfbufferpool.h"

#include <algorithm>

namespace {
// Enough for everything of a 1920 x 1080 series (frames on their way,
// engine scratch, results) several times over; of larger series the part
// that fits is kept.
constexpr size_t kProgramKeepLimit = size_t(128) << 20;
}

CEdfBufferPool& CEdfBufferPool::instance()
{
    // Never destroyed: images may be released after the program's statics
    // are gone.
    static CEdfBufferPool* pool = new CEdfBufferPool(kProgramKeepLimit);
    return *pool;
}

void CEdfBufferPool::use(cv::Mat& image)
{
    if (image.empty() && !image.allocator)
        image.allocator = &instance();
}

CEdfBufferPool::CEdfBufferPool(size_t keepLimit)
    : m_keepLimit(keepLimit)
{
}

CEdfBufferPool::~CEdfBufferPool()
{
    drop();
}

cv::UMatData* CEdfBufferPool::allocate(int dims, const int* sizes, int type, void* data,
                                       size_t* step, cv::AccessFlag, cv::UMatUsageFlags) const
{
    // Rows follow each other without gaps, unless the caller brings its own
    // memory with its own steps.
    size_t total = CV_ELEM_SIZE(type);
    for (int i = dims - 1; i >= 0; --i) {
        if (step) {
            if (data && step[i] != cv::Mat::AUTO_STEP)
                total = step[i];
            else
                step[i] = total;
        }
        total *= size_t(sizes[i]);
    }
    cv::UMatData* u = new cv::UMatData(this);
    if (data) {
        u->data = u->origdata = static_cast<uchar*>(data);
        u->flags |= cv::UMatData::USER_ALLOCATED;
    } else {
        void* block = take(total);
        if (!block) {
            try {
                block = cv::fastMalloc(total);
            } catch (...) {
                delete u;
                throw;
            }
        }
        u->data = u->origdata = static_cast<uchar*>(block);
    }
    u->size = total;
    return u;
}

bool CEdfBufferPool::allocate(cv::UMatData* data, cv::AccessFlag, cv::UMatUsageFlags) const
{
    // Host memory only: nothing to map.
    return data != nullptr;
}

void CEdfBufferPool::deallocate(cv::UMatData* u) const
{
    if (!u)
        return;
    CV_Assert(u->urefcount == 0 && u->refcount == 0);
    if (!(u->flags & cv::UMatData::USER_ALLOCATED) && u->origdata)
        keep(u->origdata, u->size);
    u->origdata = nullptr;
    delete u;
}

void* CEdfBufferPool::take(size_t bytes) const
{
    if (bytes < kMinKeptBytes)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The smallest kept block that holds the image without wasting more
    // than a quarter of itself.
    auto best = m_kept.end();
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
        if (it->bytes >= bytes && it->bytes - bytes <= it->bytes / 4
            && (best == m_kept.end() || it->bytes < best->bytes))
            best = it;
    }
    if (best == m_kept.end())
        return nullptr;
    void* data = best->data;
    m_keptBytes -= best->bytes;
    m_kept.erase(best);
    return data;
}

void CEdfBufferPool::keep(void* data, size_t bytes) const
{
    if (bytes < kMinKeptBytes || bytes > m_keepLimit) {
        cv::fastFree(data);
        return;
    }
    std::vector<void*> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The oldest blocks make room.
        while (m_keptBytes + bytes > m_keepLimit && !m_kept.empty()) {
            dropped.push_back(m_kept.front().data);
            m_keptBytes -= m_kept.front().bytes;
            m_kept.erase(m_kept.begin());
        }
        m_kept.push_back(Block{data, bytes});
        m_keptBytes += bytes;
    }
    for (void* p : dropped)
        cv::fastFree(p);
}

size_t CEdfBufferPool::keptBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_keptBytes;
}

void CEdfBufferPool::drop() const
{
    std::vector<Block> kept;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        kept.swap(m_kept);
        m_keptBytes = 0;
    }
    for (const Block& b : kept)
        cv::fastFree(b.data);
}
