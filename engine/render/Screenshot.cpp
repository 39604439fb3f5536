// Screenshot requests wait for the end of their frame (this system runs after the renderer), so the
// capture shows everything drawn in that frame. Photos are saved on the saver's thread; a photo without a
// gallery, or with nothing captured, is answered "DENIED" in the order of the others. Handlers are held by id
// in a shared table; a subscription removes its entry when dropped, and raising copies the list first, so a
// handler may unsubscribe (or subscribe) while it runs.
#include "engine/render/Screenshot.h"

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/services/Clock.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine
{

// Both lists draw ids from the one nextId, so an id is unique across them.
struct Screenshot::Handlers
{
    int nextId = 1;
    std::vector<std::pair<int, std::function<void(std::shared_ptr<const Image>)>>> taken;
    std::vector<std::pair<int, std::function<void(const std::string&)>>> saved;
};

namespace
{

// The member pointer picks the list and fixes the handler's type, so one function serves both
// kinds of subscription.
template <class List>
ScreenshotSubscription subscribe(const std::shared_ptr<Screenshot::Handlers>& handlers,
                                 List Screenshot::Handlers::*list,
                                 typename List::value_type::second_type handler)
{
    int id = handlers->nextId++;
    ((*handlers).*list).emplace_back(id, std::move(handler));
    // The handle may outlive the Screenshot. A weak pointer then fails to lock and dropping the
    // handle does nothing.
    std::weak_ptr<Screenshot::Handlers> weak = handlers;
    return ScreenshotSubscription(
        [weak, list, id]
        {
            if (auto alive = weak.lock())
                std::erase_if((*alive).*list, [id](const auto& entry) { return entry.first == id; });
        });
}

template <class List, class Value> void raise(const List& list, const Value& value)
{
    // A handler that adds or drops a subscription changes the real list, which would invalidate
    // this loop's iterators. One dropped during the loop is therefore still called this time, and
    // one added waits for the next raise.
    List copy = list;
    for (auto& [id, handler] : copy)
        handler(value);
}

// Clamps the edges rather than the size, so the part off screen is cut away instead of shifted in:
// x -50 with width 200 gives edges 0 and 150, hence width 150. An area wholly outside has both
// edges on the same border and comes out empty.
Rect clampToScreen(Rect area, Screen screen)
{
    float x0 = std::clamp(area.x, 0.0f, static_cast<float>(screen.width));
    float y0 = std::clamp(area.y, 0.0f, static_cast<float>(screen.height));
    float x1 = std::clamp(area.xMax(), 0.0f, static_cast<float>(screen.width));
    float y1 = std::clamp(area.yMax(), 0.0f, static_cast<float>(screen.height));
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

std::tm localTimeOf(World& world)
{
    if (const Clock* clock = world.service<Clock>())
        return clock->localTime();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

} // namespace

Screenshot::Screenshot() : handlers_(std::make_shared<Handlers>()), saver_(std::make_unique<PhotoSaver>()) {}

Screenshot::~Screenshot() = default;

void Screenshot::finishSaving()
{
    report(saver_->finish());
}

// Only waits: the answers stay with the saver until the next run or finishSaving, so no handler is
// called while the services are changing.
void Screenshot::onServiceLeaving(const Service& leaving)
{
    if (dynamic_cast<const Gallery*>(&leaving))
        saver_->wait();
}

void Screenshot::report(const std::vector<std::string>& answers)
{
    for (const std::string& path : answers)
    {
        // Counted down before the handlers run, so with two answers they see savesInFlight() at 1,
        // then 0.
        --unreported_;
        raise(handlers_->saved, path);
    }
}

void Screenshot::requestSave(const SaveRequest& request)
{
    pending_.push_back(request);
}

ScreenshotSubscription
Screenshot::onScreenshotTaken(std::function<void(std::shared_ptr<const Image>)> handler)
{
    return subscribe(handlers_, &Handlers::taken, std::move(handler));
}

ScreenshotSubscription Screenshot::onScreenshotSaved(std::function<void(const std::string&)> handler)
{
    return subscribe(handlers_, &Handlers::saved, std::move(handler));
}

Rect Screenshot::captureArea(World& world, const SaveRequest& request) const
{
    Screen screen = world.screen();
    Rect whole{0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)};
    Rect area{static_cast<float>(request.x), static_cast<float>(request.y), static_cast<float>(request.width),
              static_cast<float>(request.height)};
    // Only four zeros mean "no area given". A zero size at x 10 skips the rule and the
    // whole-screen fallback, captures nothing and ends as "DENIED".
    bool emptyArea = request.x == 0 && request.y == 0 && request.width == 0 && request.height == 0;
    if (emptyArea)
    {
        area = areaRule_ ? areaRule_(world) : whole;
        if (area.width <= 0 || area.height <= 0)
            area = whole;
    }
    return clampToScreen(area, screen);
}

void Screenshot::run(World& world)
{
    report(saver_->takeFinished());
    if (pending_.empty())
        return;
    serving_.clear();
    // A handler may call requestSave while these are served. The new request lands in pending_ for
    // the next run instead of growing the vector being looped over.
    std::swap(serving_, pending_);
    for (const SaveRequest& request : serving_)
        serve(world, request);
    serving_.clear();
}

void Screenshot::serve(World& world, const SaveRequest& request)
{
    std::shared_ptr<const Image> captured = capture(world, captureArea(world, request));
    // Raised before the gallery check, so subscribers get the image even when it cannot be saved.
    raise(handlers_->taken, captured);
    Gallery* gallery = world.service<Gallery>();
    if (!gallery || captured->empty())
    {
        log::error("screenshot not saved: no gallery or nothing captured");
        // Earlier photos may still be saving; waiting for them and reporting them first keeps the
        // answers in request order. The refused photo never enters unreported_, so its answer is
        // raised directly.
        finishSaving();
        raise(handlers_->saved, std::string("DENIED"));
        return;
    }
    ++unreported_;
    // The time is read now, so a slow save does not change the photo's time.
    saver_->add(*gallery, std::move(captured), request, localTimeOf(world));
}

std::shared_ptr<const Image> Screenshot::capture(World& world, Rect area)
{
    auto image = std::make_shared<Image>();
    if (const Renderer* renderer = world.system<Renderer>())
        *image = renderer->capture(area);
    else
    {
        image->width = static_cast<int>(std::lround(area.width));
        image->height = static_cast<int>(std::lround(area.height));
        image->rgba.assign(image->byteCount(), 0);
        // Every fourth byte from index 3 is alpha; setting it makes the black image opaque.
        for (size_t i = 3; i < image->rgba.size(); i += 4)
            image->rgba[i] = 255;
    }
    return image;
}

} // namespace engine
