// The scripted camera plays still pictures without a clock, so runs repeat exactly. latest() is read
// once per game frame and a game frame is taken as 1/60 s; a stream at `fps` therefore shows each picture
// for max(1, 60 / fps) calls of latest() while it plays: picture k = (calls / that) mod count. Streams
// share the camera's state, so setFrames, setNone and setRotation reach streams already open.
#include "engine/headless/HeadlessCamera.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstring>
#include <vector>

namespace engine
{

// Decodes a folder of pictures up front and hands them to streams that step through them by
// counting calls. setFrames fills the shared state through the codec, and open gives each stream
// shared, read-only ownership of it, so a stream can outlive the camera object. Play flag, call
// count and last shown picture belong to each stream, and the count advances only while the stream
// plays and the list is not empty.
struct HeadlessCamera::State
{
    std::vector<std::shared_ptr<const Image>> frames;
    int rotation = 0;
};

namespace
{

constexpr int kGameFramesPerSecond = 60;

std::shared_ptr<const Image> readImage(const ImageCodec& codec, const std::filesystem::path& file)
{
    std::string error;
    Image image = codec.decode(file, error);
    // An empty image is the sign of failure; the null returned here lets setFrames skip the file.
    if (image.empty())
    {
        log::error("Camera: cannot read the picture " + file.string() + ": " + error);
        return nullptr;
    }
    return std::make_shared<const Image>(std::move(image));
}

bool isPicture(const std::filesystem::path& file)
{
    std::string extension = file.extension().string();
    // The lambda takes unsigned char because std::tolower is undefined for negative values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

class HeadlessStream final : public CameraStream
{
  public:
    // The inner max keeps a zero or negative fps from dividing by zero, the outer one keeps at
    // least one call per picture: 30 gives 2, 25 also gives 2 (whole division), 120 gives 1.
    HeadlessStream(std::shared_ptr<const HeadlessCamera::State> state, int fps)
        : state_(std::move(state)), callsPerFrame_(std::max(1, kGameFramesPerSecond / std::max(1, fps)))
    {
    }

    void start() override
    {
        if (playing_)
            return;
        // Set even with no pictures, so a later setFrames brings this stream to life without
        // another start. The call count is not reset, so a restart resumes where it stopped.
        playing_ = true;
        if (state_->frames.empty())
            log::info("Camera: no camera found");
    }

    void stop() override { playing_ = false; }
    bool isPlaying() const override { return playing_ && !state_->frames.empty(); }
    int rotationAngle() const override { return state_->rotation; }
    long frameNumber() const override { return frameNumber_; }

    const Image& latest() override
    {
        static const Image kNothing;
        // A playing stream drops its last picture once the list is empty; a stopped one keeps
        // showing it.
        if (playing_ && state_->frames.empty())
            shown_.reset();
        if (isPlaying())
        {
            // With 2 calls per picture, calls 0 and 1 give slot 0, calls 2 and 3 slot 1; with
            // three pictures, slot 3 wraps to the first.
            const long slot = calls_++ / callsPerFrame_;
            // Starting from -1 makes the first picture count as new. Slots are counted, not
            // different pictures, so a single still also raises the frame number.
            if (slot != lastSlot_)
            {
                lastSlot_ = slot;
                ++frameNumber_;
            }
            // Sharing ownership keeps the returned reference valid if setFrames or setNone clears
            // the list before the next call.
            shown_ = state_->frames[static_cast<size_t>(slot % static_cast<long>(state_->frames.size()))];
        }
        return shown_ ? *shown_ : kNothing;
    }

  private:
    std::shared_ptr<const HeadlessCamera::State> state_;
    const long callsPerFrame_;
    bool playing_ = false;
    long calls_ = 0;
    long lastSlot_ = -1;
    long frameNumber_ = 0;
    std::shared_ptr<const Image> shown_;
};

} // namespace

HeadlessCamera::HeadlessCamera(std::shared_ptr<const ImageCodec> codec)
    : codec_(std::move(codec)), state_(std::make_shared<State>())
{
    assert(codec_ && "the headless camera reads its pictures through a codec");
}

HeadlessCamera::~HeadlessCamera() = default;

void HeadlessCamera::setNone()
{
    state_->frames.clear();
}

void HeadlessCamera::setFrames(const std::string& folderResource)
{
    // Cleared before the lookup, so a missing folder leaves the camera without pictures.
    state_->frames.clear();
    std::optional<std::filesystem::path> folder = findResource(folderResource, ResourceKind::Folder);
    if (!folder)
    {
        log::error("Camera: no picture folder named \"" + folderResource + "\"");
        return;
    }
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(*folder, error))
        if (entry.is_regular_file(error) && isPicture(entry.path()))
            files.push_back(entry.path());
    // Directory order is unspecified, so sorting makes runs repeat. Names compare as text:
    // "10.png" comes before "2.png".
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
    for (const std::filesystem::path& file : files)
        if (std::shared_ptr<const Image> image = readImage(*codec_, file))
            state_->frames.push_back(std::move(image));
    if (state_->frames.empty())
        log::error("Camera: no pictures in " + folder->string());
}

void HeadlessCamera::setRotation(int degrees)
{
    state_->rotation = degrees;
}

// The requested size is ignored; pictures keep the size they were decoded at.
std::unique_ptr<CameraStream> HeadlessCamera::open(int /*width*/, int /*height*/, int fps)
{
    return std::make_unique<HeadlessStream>(state_, fps);
}

} // namespace engine
