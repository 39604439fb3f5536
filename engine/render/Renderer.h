// Drawing: every frame the renderer collects the drawables (enabled drawable components of active
// objects), sorts them by drawing order and then scene order, and places each as a textured quad through
// the main camera, over the camera's background; quads hidden wholly behind an opaque one are left out.
// Without a camera the frame is only the background. The frame is drawn whole, or, on a device that keeps its
// frame, only where it differs from the last one (nothing at all on a still screen). The drawn frame stays
// readable (capture) until the next frame.
#pragma once

#include "engine/core/Image.h"
#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "engine/render/FramePresenter.h"
#include "engine/render/Preload.h"
#include "engine/render/RenderDevice.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace engine
{

class Camera;

/// The drawing system (Render phase); add it before any system that captures the frame.
class Renderer : public System
{
  public:
    /// Draws on the device, which must outlive the renderer.
    explicit Renderer(RenderDevice& device);
    ~Renderer() override;

    Phase phase() const override { return Phase::Render; }
    /// Draws and shows one frame.
    void run(World& world) override;

    /// Reads back part of the last drawn frame: a rectangle in screen pixels, origin bottom-left,
    /// clamped to the screen (an empty image when nothing of it is on screen).
    Image capture(Rect screenArea) const;
    /// The whole last drawn frame.
    Image captureScreen() const;

    /// Makes textures for these sprites ahead of their first drawing, at the screen scale of the world's
    /// main camera: they are rasterised on a worker thread and uploaded at the end of later frames. The
    /// renderer holds the sprites until the first frame drawn after the world's next scene load. Without
    /// a main camera nothing is made ahead. With `keptBetweenRuns` their pictures are kept in the folder
    /// of keepPicturesIn whatever their size (the first screen's, read back at the next start instead of
    /// rasterised).
    void prepare(const World& world, const std::vector<SpriteRef>& sprites, bool keptBetweenRuns = false);
    /// prepare for the sprites that `sprites` returns, asked after each frame from the next one on until
    /// it returns them (it returns nothing while they are still being read elsewhere), so that reading
    /// them does not delay the frame that asks.
    void prepareLater(const World& world, std::function<std::optional<std::vector<SpriteRef>>()> sprites);
    /// Makes ahead, on the worker thread, the pictures of an object's drawables and its active
    /// descendants' at the sizes the main camera would draw them at now were the object active (a page
    /// about to open) and its pictures not clear (a flash about to fade in), so that its first frame
    /// draws them as they are instead of scaled: vector pictures rasterised at those sizes, pixel
    /// pictures (a photo) resampled to them on a thread of their own (finishResampling waits for
    /// those). They are kept until drawn or the next scene load.
    void prepareDrawn(World& world, GameObject& root);
    /// Keeps the large pictures (those never rasterised in the frame that draws them) in a folder between
    /// runs and draws them from there when they are found. Call before the first frame.
    void keepPicturesIn(const std::filesystem::path& folder);
    /// How preloadScene lists the sprites of a scene (none: it does nothing).
    void setSceneSpriteNames(SceneSpriteNames names) { sceneSpriteNames_ = std::move(names); }
    const SceneSpriteNames& sceneSpriteNames() const { return sceneSpriteNames_; }
    /// Drops this renderer's pictures of a sprite that is not shown for now (another room's
    /// background); they are made again when it is next prepared or drawn. Until then the scene
    /// preloads (prepareLater) leave it out.
    void letGo(const Sprite& sprite);
    /// Sprites handed to prepare whose textures are not made yet, plus the requests of prepareLater
    /// whose frame has come and whose sprites are still being read.
    int preparing() const;
    /// Pictures asked for by prepareDrawn that the worker has not made yet.
    int preparingDrawn() const;
    /// Makes ahead what the device needs to draw the world's next frame from the textures made so far
    /// (their turned pictures), as the world places them now; nothing is rasterised. Between frames,
    /// after finishPreparing.
    void prepareTurns(World& world);
    /// Waits, at most `longest`, for the pictures being made ahead, and uploads every one made: between
    /// frames, where nothing is drawn (a headless run's scene load, whose frames follow each other with no
    /// time between them for the worker).
    void finishPreparing(std::chrono::milliseconds longest);
    /// Waits for the pixel pictures (not the live ones) being resampled on a thread for the size they are
    /// drawn at, and uploads them: between frames, where a headless run must see them in a fixed frame.
    void finishResampling();

    /// What the renderer holds of a sprite: whether its texture, and how many pictures made for the
    /// sizes it is drawn at.
    struct HeldPictures
    {
        bool texture = false;
        int drawnSizes = 0;
    };
    HeldPictures held(const Sprite& sprite) const;

    /// Number of quads in the last frame (drawn, kept from the frame before, or hidden wholly behind an
    /// opaque one; a picture kept in tiles counts once).
    int quadsDrawn() const { return quadsDrawn_; }
    /// Pixels of the game's part redrawn in the last frame: all of them when it was drawn whole, none
    /// when it showed what the frame before showed.
    long long redrawnPixels() const { return redrawnPixels_; }
    /// Draws the next frame whole, as after the window was exposed (measurements of a whole frame).
    void redrawWhole() { presenter_.redrawWhole(); }
    /// Largest texture side in pixels the renderer makes (its device's limit).
    int maxTextureSize() const;
    /// Longest side in pixels of a picture the renderer makes (one larger than a texture is kept in
    /// tiles).
    int largestPicture() const;
    /// Screen pixels per world unit in the last frame (0 without a camera).
    float pixelsPerUnit() const { return pixelsPerUnit_; }

    struct Textures;

  private:
    /// Fills quads_ with the frame's quads.
    void placeQuads(World& world, const Camera& camera);
    void prepareRequested(World& world);

    RenderDevice& device_;
    std::unique_ptr<Textures> textures_;
    std::vector<DrawItem> items_;
    std::vector<TexturedQuad> quads_;
    /// The game's part of the last frame.
    PixelRect game_;
    int quadsDrawn_ = 0;
    long long redrawnPixels_ = 0;
    /// What the device shows. A frame read is followed by a whole one (reading may rebind the device's
    /// frame; a whole frame after a photo costs one frame).
    mutable FramePresenter presenter_;
    /// Frames drawn so far (pictures made for a drawn size are kept by the frames they were last used).
    long long frame_ = 0;
    /// The world's scene loads when the last frame was drawn.
    int drawnLoads_ = -1;
    float pixelsPerUnit_ = 0;
    std::vector<SpriteRef> held_;
    int heldUntilLoads_ = 0;
    struct LaterRequest
    {
        long long askedInFrame;
        std::function<std::optional<std::vector<SpriteRef>>()> sprites;
    };
    std::vector<LaterRequest> later_;
    /// The world's frame count at the last prepareRequested.
    long long lastRequestFrame_ = 0;
    SceneSpriteNames sceneSpriteNames_;
};

} // namespace engine
