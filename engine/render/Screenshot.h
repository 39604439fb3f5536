// Screenshots into the gallery. A save request is served at the end of its frame, after everything
// has been drawn: the screen area is captured (an empty area asks the game's area rule, else takes the
// whole screen) and the screenshot-taken subscribers get the image. The gallery then writes the file
// named from the request and the local time on a thread of its own (PhotoSaver), and the
// screenshot-saved subscribers get the path or "DENIED" in a later frame, or at finishSaving().
#pragma once

#include "engine/core/Image.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/render/PhotoSaver.h"
#include "engine/services/Gallery.h"
#include "engine/services/Push.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine
{

/// Subscription handle: the handler goes when this is destroyed (or reset).
using ScreenshotSubscription = PushSubscription;

/// The screenshot-to-gallery system (Render phase); add it after the Renderer. Without a renderer
/// the captured image is black.
class Screenshot : public System
{
  public:
    Screenshot();
    ~Screenshot() override;

    /// The world's screenshot system, or null.
    static Screenshot* of(const World& world) { return world.system<Screenshot>(); }

    Phase phase() const override { return Phase::Render; }
    /// Reports the saves finished since the last frame, then serves the requests of this frame.
    void run(World& world) override;
    /// A gallery being replaced first saves the photos handed to it (their answers come next frame).
    void onServiceLeaving(const Service& leaving) override;

    /// Asks for a capture and save at the end of this frame (several requests are served in order).
    void requestSave(const SaveRequest& request);
    /// Number of requests waiting for the end of the frame.
    int pendingRequests() const { return static_cast<int>(pending_.size()); }
    /// Photos captured whose save has not been reported yet.
    int savesInFlight() const { return unreported_; }
    /// Waits until every photo captured is saved and reports them all: where a fixed frame must see the
    /// answer (headless runs, after each frame), and before the gallery goes.
    void finishSaving();
    /// The capture area for requests with an empty area (screen pixels, origin bottom-left); an empty
    /// result, or no rule, captures the whole screen.
    void setAreaRule(std::function<Rect(World&)> rule) { areaRule_ = std::move(rule); }

    /// Called with each captured image, before it is saved.
    ScreenshotSubscription onScreenshotTaken(std::function<void(std::shared_ptr<const Image>)> handler);
    /// Called with the saved file's path, or "DENIED".
    ScreenshotSubscription onScreenshotSaved(std::function<void(const std::string& path)> handler);

    /// The area a request captures on the world's screen (clamped to it).
    Rect captureArea(World& world, const SaveRequest& request) const;

    struct Handlers;

  private:
    void serve(World& world, const SaveRequest& request);
    static std::shared_ptr<const Image> capture(World& world, Rect area);
    void report(const std::vector<std::string>& answers);

    std::vector<SaveRequest> pending_;
    std::vector<SaveRequest> serving_;
    std::function<Rect(World&)> areaRule_;
    std::shared_ptr<Handlers> handlers_;
    /// Photos handed to the saver whose answer is not raised yet.
    int unreported_ = 0;
    std::unique_ptr<PhotoSaver> saver_;
};

} // namespace engine
