// The worker owns nothing but copies: each job carries its own SVG text, and results are plain images,
// so no sprite or device object is shared between the threads; the rasterizer is safe to call from any
// thread.
#include "engine/render/RasterWorker.h"

#include "engine/render/RasterCache.h"
#include "engine/render/Rasterizer.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace engine
{

struct RasterWorker::State
{
    struct Job
    {
        long id;
        std::string svgText;
        int width, height;
    };
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::vector<std::pair<long, Image>> finished;
    int running = 0;
    bool stopping = false;
    std::shared_ptr<const Rasterizer> rasterizer;
    std::shared_ptr<const RasterCache> kept;
    long keptFromPixels = 0;
    std::thread thread;

    bool keeps(const Job& job) const
    {
        return kept && static_cast<long>(job.width) * job.height >= keptFromPixels;
    }

    void work()
    {
        std::unique_lock lock(mutex);
        while (true)
        {
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (stopping)
                return;
            Job job = std::move(jobs.front());
            jobs.pop_front();
            running = 1;
            lock.unlock();
            bool keep = keeps(job);
            Image image = keep ? kept->load(job.svgText, job.width, job.height).image : Image{};
            if (image.empty())
            {
                std::string error;
                image = rasterizer->rasteriseSvg(job.svgText, job.width, job.height, error);
                if (keep && !image.empty())
                    kept->store(job.svgText, image);
            }
            lock.lock();
            running = 0;
            finished.emplace_back(job.id, std::move(image));
        }
    }
};

RasterWorker::RasterWorker() : RasterWorker(nullptr, 0) {}

RasterWorker::RasterWorker(std::shared_ptr<const RasterCache> kept, long keptFromPixels)
    : state_(std::make_unique<State>())
{
    state_->rasterizer = rasterizer();
    state_->kept = std::move(kept);
    state_->keptFromPixels = keptFromPixels;
    state_->thread = std::thread([state = state_.get()] { state->work(); });
}

RasterWorker::~RasterWorker()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    state_->thread.join();
}

void RasterWorker::add(long id, std::string svgText, int width, int height, bool wantedNow)
{
    {
        std::lock_guard lock(state_->mutex);
        State::Job job{id, std::move(svgText), width, height};
        if (wantedNow)
            state_->jobs.push_front(std::move(job));
        else
            state_->jobs.push_back(std::move(job));
    }
    state_->wake.notify_one();
}

std::vector<std::pair<long, Image>> RasterWorker::takeFinished()
{
    std::lock_guard lock(state_->mutex);
    return std::exchange(state_->finished, {});
}

int RasterWorker::pending() const
{
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(state_->jobs.size()) + state_->running +
           static_cast<int>(state_->finished.size());
}

} // namespace engine
