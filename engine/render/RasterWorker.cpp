// The worker owns nothing but copies: each job carries its own SVG text or file name, and results are plain
// images, so no sprite or device object is shared between the threads; the rasterizer is safe to call from
// any thread.
#include "engine/render/RasterWorker.h"

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/render/ImageFit.h"
#include "engine/render/RasterCache.h"
#include "engine/render/Rasterizer.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace engine
{

struct RasterWorker::Job
{
    long id;
    std::string svgText;
    int width, height;
    /// A picture file to read instead of SVG text (empty for SVG), and its largest size.
    std::filesystem::path file;
    std::uintmax_t maxBytes = 0;
    /// Kept between runs whatever its size.
    bool keep = false;
};

struct RasterWorker::State
{
    mutable std::mutex mutex;
    std::condition_variable wake;
    /// Told each time a job is done, for finish().
    std::condition_variable done;
    std::deque<Job> jobs;
    std::vector<std::pair<long, Image>> finished;
    // 1 from the moment a job leaves the queue until its result is in finished, otherwise 0;
    // changed only with the mutex held.
    int running = 0;
    bool stopping = false;
    std::shared_ptr<const Rasterizer> rasterizer;
    std::shared_ptr<const RasterCache> kept;
    long keptFromPixels = 0;
    std::thread thread;

    // Runs without the lock: kept and keptFromPixels are set before the thread starts and stay
    // unchanged. With a threshold of 1000000, a 1280 × 720 picture (921600 pixels) is kept only if
    // its job asks for it, while 1920 × 1080 (2073600) is kept anyway.
    bool keeps(const Job& job) const
    {
        return kept && (job.keep || static_cast<long>(job.width) * job.height >= keptFromPixels);
    }

    Image rasterise(const Job& job) const
    {
        bool keep = keeps(job);
        Image image = keep ? kept->load(job.svgText, job.width, job.height).image : Image{};
        // Reached both when the picture is not to be kept and when the cache had none. A failed
        // rasterisation is not stored, so a later job for the same picture tries again.
        if (image.empty())
        {
            std::string error;
            image = rasterizer->rasteriseSvg(job.svgText, job.width, job.height, error);
            if (keep && !image.empty())
                kept->store(job.svgText, image);
        }
        return image;
    }

    Image readFile(const Job& job) const
    {
        std::string error;
        std::optional<std::string> bytes = readRegularFile(job.file, job.maxBytes, &error);
        // Either step may fail, and both report through the same error string, so the one log line
        // below covers an unreadable file and undecodable bytes alike.
        Image image = bytes ? rasterizer->decode(*bytes, error) : Image{};
        if (image.empty())
        {
            log::error("Cannot show the picture " + job.file.string() + ": " + error);
            return image;
        }
        return shrunkToFit(image, job.width, job.height);
    }

    // The thread's loop. It holds the mutex except while waiting and while making a picture, so
    // callers can queue and collect during a slow job.
    void work()
    {
        std::unique_lock lock(mutex);
        while (true)
        {
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            // Tested before the queue is touched, so jobs still waiting at shutdown are dropped.
            if (stopping)
            {
                rasterizer->endThread();
                return;
            }
            Job job = std::move(jobs.front());
            jobs.pop_front();
            // Set under the same lock as the pop; otherwise finish() could see an empty queue and
            // nothing running while this job was still in hand.
            running = 1;
            lock.unlock();
            Image image = job.file.empty() ? rasterise(job) : readFile(job);
            lock.lock();
            running = 0;
            finished.emplace_back(job.id, std::move(image));
            done.notify_all();
        }
    }
};

RasterWorker::RasterWorker() : RasterWorker(nullptr, 0) {}

RasterWorker::RasterWorker(std::shared_ptr<const RasterCache> kept, long keptFromPixels)
    : state_(std::make_unique<State>())
{
    // Taken once, so a later setRasterizer does not affect this worker.
    state_->rasterizer = rasterizer();
    state_->kept = std::move(kept);
    state_->keptFromPixels = keptFromPixels;
    // Started last because the thread reads the fields above without locking. Its bare State
    // pointer stays valid because the destructor joins before state_ is freed.
    state_->thread = std::thread([state = state_.get()] { state->work(); });
}

RasterWorker::~RasterWorker()
{
    {
        std::lock_guard lock(state_->mutex);
        // Set under the mutex so that the worker cannot miss the wake-up between testing its
        // condition and going to sleep.
        state_->stopping = true;
    }
    state_->wake.notify_all();
    state_->thread.join();
}

void RasterWorker::add(long id, std::string svgText, int width, int height, bool wantedNow, bool keep)
{
    queue({id, std::move(svgText), width, height, {}, 0, keep}, wantedNow);
}

void RasterWorker::addFile(long id, std::filesystem::path file, std::uintmax_t maxBytes, int width,
                           int height, bool wantedNow)
{
    // The path must not be empty: work() treats a job without one as SVG text.
    queue({id, {}, width, height, std::move(file), maxBytes}, wantedNow);
}

void RasterWorker::queue(Job job, bool wantedNow)
{
    {
        std::lock_guard lock(state_->mutex);
        // Urgent jobs run newest first: with A and B queued, adding C and then D as wanted now
        // gives D, C, A, B.
        if (wantedNow)
            state_->jobs.push_front(std::move(job));
        else
            state_->jobs.push_back(std::move(job));
    }
    state_->wake.notify_one();
}

void RasterWorker::dropQueued()
{
    std::lock_guard lock(state_->mutex);
    state_->jobs.clear();
}

std::vector<std::pair<long, Image>> RasterWorker::takeFinished()
{
    std::lock_guard lock(state_->mutex);
    return std::exchange(state_->finished, {});
}

void RasterWorker::finish()
{
    std::unique_lock lock(state_->mutex);
    state_->done.wait(lock, [state = state_.get()] { return state->jobs.empty() && state->running == 0; });
}

int RasterWorker::pending() const
{
    std::lock_guard lock(state_->mutex);
    // Results not yet collected count too: two queued, one running and three finished give 6, and
    // 0 means there is nothing left to take.
    return static_cast<int>(state_->jobs.size()) + state_->running +
           static_cast<int>(state_->finished.size());
}

} // namespace engine
