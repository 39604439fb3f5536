// A queue guarded by one mutex: the worker takes the oldest photo, saves it without the lock and
// appends its answer; a condition wakes the worker for new photos and the caller waiting in finish().
#include "engine/render/PhotoSaver.h"

#include <cassert>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace engine
{

namespace
{
// One save's arguments; the gallery is only borrowed, while the image is shared, so the caller may
// drop its own reference after add().
struct Job
{
    Gallery* gallery;
    std::shared_ptr<const Image> image;
    SaveRequest request;
    std::tm localTime;
};
} // namespace

struct PhotoSaver::State
{
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> queued;
    std::vector<std::string> answers;
    // 1 while the worker has a photo that is off the queue but not yet answered, otherwise 0.
    int saving = 0;
    bool stopping = false;
    std::thread thread;

    void work()
    {
        std::unique_lock lock(mutex);
        while (true)
        {
            changed.wait(lock, [this] { return stopping || !queued.empty(); });
            // Stopping alone doesn't end the loop: the worker leaves only once the queue is empty
            // too.
            if (queued.empty())
                return;
            Job job = std::move(queued.front());
            queued.pop_front();
            ++saving;
            // Unlocked for the slow save, so that add(), takeFinished() and pending() needn't wait
            // for it.
            lock.unlock();
            std::string answer = job.gallery->save(*job.image, job.request, job.localTime);
            job.image.reset();
            lock.lock();
            // Lowered under the same lock that appends the answer, so wait() can't see the saver
            // idle with an answer still missing.
            --saving;
            answers.push_back(std::move(answer));
            // The worker and the waiting callers share this condition, so all are woken and each
            // checks its own predicate.
            changed.notify_all();
        }
    }
};

PhotoSaver::PhotoSaver() : state_(std::make_unique<State>())
{
    // Started once State is fully built; the plain pointer stays good because the destructor joins
    // the thread before state_ is freed.
    state_->thread = std::thread([state = state_.get()] { state->work(); });
}

PhotoSaver::~PhotoSaver()
{
    {
        std::lock_guard lock(state_->mutex);
        // Set under the mutex: otherwise the worker could miss the notification between its check
        // and its sleep, and join() would never return.
        state_->stopping = true;
    }
    state_->changed.notify_all();
    state_->thread.join();
}

void PhotoSaver::add(Gallery& gallery, std::shared_ptr<const Image> image, SaveRequest request,
                     std::tm localTime)
{
    assert(image && "a photo to save");
    {
        std::lock_guard lock(state_->mutex);
        state_->queued.push_back({&gallery, std::move(image), std::move(request), localTime});
    }
    state_->changed.notify_all();
}

std::vector<std::string> PhotoSaver::takeFinished()
{
    std::lock_guard lock(state_->mutex);
    return std::exchange(state_->answers, {});
}

void PhotoSaver::wait()
{
    std::unique_lock lock(state_->mutex);
    // An empty queue isn't enough, as the last photo may still be being written.
    state_->changed.wait(lock, [this] { return state_->queued.empty() && state_->saving == 0; });
}

std::vector<std::string> PhotoSaver::finish()
{
    wait();
    std::lock_guard lock(state_->mutex);
    return std::exchange(state_->answers, {});
}

int PhotoSaver::pending() const
{
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(state_->queued.size()) + state_->saving;
}

} // namespace engine
