#pragma once

#include <opencv2/core.hpp>

#include <cstddef>
#include <mutex>
#include <vector>

// An allocator for images of the frame size that keeps the memory of
// released images for the next ones instead of handing it back to the
// system: a new series then writes into memory that is already mapped,
// where fresh memory costs a page fault on every first touch.
//
// Images opt in by use(); their memory comes back here when the last
// header lets go of it, on any thread. Small images are not kept.
class CEdfBufferPool : public cv::MatAllocator
{
public:
    // The program's pool; it lives until the program ends.
    static CEdfBufferPool& instance();
    // An empty image without an allocator of its own takes its next buffer
    // from the program's pool.
    static void use(cv::Mat& image);

    // keepLimit: the most bytes kept unused at a time.
    explicit CEdfBufferPool(size_t keepLimit);
    ~CEdfBufferPool() override;

    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data, size_t* step,
                           cv::AccessFlag flags, cv::UMatUsageFlags usage) const override;
    bool allocate(cv::UMatData* data, cv::AccessFlag flags, cv::UMatUsageFlags usage) const override;
    void deallocate(cv::UMatData* data) const override;

    // Bytes kept unused at present.
    size_t keptBytes() const;
    // Hands every kept buffer back to the system.
    void drop() const;

    // Buffers below this size are not kept.
    static constexpr size_t kMinKeptBytes = size_t(64) << 10;

private:
    struct Block
    {
        void* data;
        size_t bytes;
    };
    void* take(size_t bytes) const;
    void keep(void* data, size_t bytes) const;

    const size_t m_keepLimit;
    mutable std::mutex m_mutex;
    mutable std::vector<Block> m_kept;  // oldest first
    mutable size_t m_keptBytes = 0;
};
