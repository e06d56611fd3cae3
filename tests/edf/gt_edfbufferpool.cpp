// The frame buffer pool: released memory serves the next image, within
// the pool's limit, from any thread; images from it behave as any other.

#include "edf/edfbufferpool.h"
#include "edf/edfengine.h"
#include "edf/edftypes.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <thread>
#include <vector>

namespace {

cv::Mat pooled(CEdfBufferPool& pool, cv::Size size, int type)
{
    cv::Mat m;
    m.allocator = &pool;
    m.create(size, type);
    return m;
}

TEST(EdfBufferPool, ReleasedBufferServesTheNextImageOfItsSize)
{
    CEdfBufferPool pool(size_t(64) << 20);
    cv::Mat a = pooled(pool, {640, 480}, CV_8UC3);
    const uchar* first = a.data;
    a.setTo(cv::Scalar(1, 2, 3));
    a.release();
    EXPECT_EQ(pool.keptBytes(), size_t(640) * 480 * 3);
    cv::Mat b = pooled(pool, {640, 480}, CV_8UC3);
    EXPECT_EQ(b.data, first);
    EXPECT_EQ(pool.keptBytes(), 0u);
    // A second live image gets memory of its own.
    cv::Mat c = pooled(pool, {640, 480}, CV_8UC3);
    EXPECT_NE(c.data, b.data);
    b.setTo(cv::Scalar::all(7));
    c.setTo(cv::Scalar::all(9));
    EXPECT_EQ(cv::norm(b, cv::Mat(b.size(), b.type(), cv::Scalar::all(7)), cv::NORM_INF), 0.0);
    EXPECT_EQ(cv::norm(c, cv::Mat(c.size(), c.type(), cv::Scalar::all(9)), cv::NORM_INF), 0.0);
}

TEST(EdfBufferPool, KeepsWhatFitsItsLimitAndDropsTheOldest)
{
    struct Case
    {
        const char* name;
        cv::Size size;
        int images;
        size_t limit;
        size_t kept;  // in images
    };
    const size_t image = size_t(400) * 300 * 3;
    const Case cases[] = {
        {"all fit", {400, 300}, 3, 4 * image, 3},
        {"oldest make room", {400, 300}, 5, 3 * image, 3},
        {"larger than the limit", {400, 300}, 2, image - 1, 0},
        {"too small to keep", {20, 20}, 4, 4 * image, 0},
    };
    for (const Case& c : cases) {
        CEdfBufferPool pool(c.limit);
        std::vector<cv::Mat> images;
        for (int i = 0; i < c.images; ++i)
            images.push_back(pooled(pool, c.size, CV_8UC3));
        images.clear();
        EXPECT_EQ(pool.keptBytes(), c.kept * size_t(c.size.area()) * 3) << c.name;
        EXPECT_LE(pool.keptBytes(), c.limit) << c.name;
        pool.drop();
        EXPECT_EQ(pool.keptBytes(), 0u) << c.name;
    }
}

TEST(EdfBufferPool, ImageOfAnotherSizeTakesNoKeptBuffer)
{
    CEdfBufferPool pool(size_t(64) << 20);
    pooled(pool, {640, 480}, CV_8UC3).release();
    const size_t kept = pool.keptBytes();
    // A quarter of the image smaller still fits; a third does not.
    cv::Mat small = pooled(pool, {640, 320}, CV_8UC3);
    EXPECT_EQ(pool.keptBytes(), kept);
    cv::Mat larger = pooled(pool, {640, 481}, CV_8UC3);
    EXPECT_EQ(pool.keptBytes(), kept);
    cv::Mat near = pooled(pool, {640, 400}, CV_8UC3);
    EXPECT_EQ(pool.keptBytes(), 0u);
}

TEST(EdfBufferPool, ImageReleasedOnAnotherThreadComesBack)
{
    CEdfBufferPool pool(size_t(64) << 20);
    cv::Mat a = pooled(pool, {800, 600}, CV_32FC1);
    const uchar* data = a.data;
    std::thread t([m = std::move(a)]() mutable { m.release(); });
    t.join();
    EXPECT_EQ(pool.keptBytes(), size_t(800) * 600 * 4);
    EXPECT_EQ(pooled(pool, {800, 600}, CV_32FC1).data, data);
}

TEST(EdfBufferPool, UseLeavesImagesWithMemoryOrAnAllocatorAlone)
{
    CEdfBufferPool other(size_t(1) << 20);
    cv::Mat plain;
    cv::Mat own;
    own.allocator = &other;
    cv::Mat filled(4, 4, CV_8UC1, cv::Scalar(1));
    CEdfBufferPool::use(plain);
    CEdfBufferPool::use(own);
    CEdfBufferPool::use(filled);
    EXPECT_EQ(plain.allocator, &CEdfBufferPool::instance());
    EXPECT_EQ(own.allocator, &other);
    EXPECT_EQ(filled.allocator, nullptr);
}

TEST(EdfBufferPool, NextSeriesWritesIntoTheLastSeriesMemory)
{
    const cv::Size size(640, 480);
    cv::Mat first(size, CV_8UC3);
    cv::randu(first, 40, 215);
    cv::Mat second;
    cv::GaussianBlur(first, second, cv::Size(), 1.5);
    CEdfBufferPool& pool = CEdfBufferPool::instance();
    pool.drop();
    // What the first series leaves serves the second one whole: it takes
    // from the pool while it runs and gives back no more than it took.
    size_t afterFirst = 0;
    for (int series = 0; series < 2; ++series) {
        {
            CEdfEngine engine(eEdfPyramidMax);
            engine.start(first);
            cv::Mat frame = second.clone();
            cv::Mat out;
            engine.fuse(frame, out);
            EXPECT_EQ(out.allocator, &pool);
            // The engine's reference is the result itself, not a copy.
            EXPECT_EQ(engine.reference().data, out.data);
            if (series == 1) {
                EXPECT_LT(pool.keptBytes(), afterFirst);
            }
        }
        if (series == 0)
            afterFirst = pool.keptBytes();
    }
    // At least the result and the reference came back.
    EXPECT_GE(afterFirst, size_t(size.area()) * 3 * 2);
    EXPECT_EQ(pool.keptBytes(), afterFirst);
}

} // namespace
