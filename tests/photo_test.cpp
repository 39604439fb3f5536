// The photo corner: the photo request and page on both screens, the gallery save, the capture band
// and the webcam backdrop, on small worlds built in code (no renderer: captures are black).
#include "Scripts/AudioController.h"
#include "Scripts/BoxAnimLeft.h"
#include "Scripts/BoxAnimRight.h"
#include "Scripts/GamePreferences.h"
#include "Scripts/PhotoAlbum.h"
#include "Scripts/TakePhoto.h"
#include "Scripts/WebCamPhotoCamera.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/headless/HeadlessAudio.h"
#include "engine/headless/HeadlessCamera.h"
#include "engine/headless/MemoryPreferenceStore.h"
#include "engine/headless/RefusableGallery.h"
#include "engine/headless/ScriptedClock.h"
#include "engine/platform/linux/FolderGallery.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/render/Camera.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Sprite.h"
#include "engine/render/SurfaceRenderer.h"
#include "engine/services/Audio.h"
#include "engine/services/Clock.h"
#include "engine/services/DeviceCamera.h"
#include "engine/services/Gallery.h"
#include "engine/services/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

using namespace engine;
namespace fs = std::filesystem;

namespace
{

// Builds a world for each test with headless audio, in-memory preferences, a gallery in a
// temporary folder and a headless camera, then calls the scripts' handlers and steps time at 60
// frames a second. A photo request goes from TakePhoto to Screenshot, which captures at the end of
// the step and hands the picture to the gallery; the page opens about a second later. Results are
// read from component state, the audio event list, the gallery folder and captured log lines. A
// save can outlast the step that started it, so finishSaving comes before a look at the files.
constexpr float kFrame = 1.0f / 60.0f;

// The name is what played() matches, and the length decides how long a mouth stays open in the
// tests below.
AudioClip clip(const std::string& name, float length)
{
    return std::make_shared<AudioClipData>(AudioClipData{name, length, nullptr});
}

// The test framework makes a new fixture object for each test, so worlds and gallery folders are
// not shared between tests. A derived fixture with its own SetUp must call this one first, because
// it builds on the world and the camera made here.
class PhotoWorld : public ::testing::Test
{
  protected:
    World world;
    fs::path galleryRoot;
    GameObject* camera = nullptr;
    // Not owned: the world holds the system, and this pointer lets tests ask about pending
    // requests and wait for saves.
    Screenshot* screenshots = nullptr;

    void SetUp() override
    {
        setContentRoot(RAVLO_SOURCE_DIR);
        // Echo is a global switch, not part of the world, so TearDown turns it on again for later
        // tests.
        log::setEcho(false);
        std::string pattern = (fs::temp_directory_path() / "ravlo-photo-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and
        // pattern then holds the name of the folder it created.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        galleryRoot = pattern;
        world.setService<AudioDevice>(createHeadlessAudio());
        world.setService<PreferenceStore>(std::make_unique<MemoryPreferenceStore>());
        world.setService<Gallery>(createFolderGallery(galleryRoot, createSdlImageCodec()));
        world.setService<CameraDevice>(std::make_unique<HeadlessCamera>(createSdlImageCodec()));
        world.addSystem(std::make_unique<AnimationSystem>());
        screenshots = &world.addSystem(std::make_unique<Screenshot>());
        camera = world.createObject("Main Camera");
        camera->setTag("MainCamera");
        camera->transform().setPosition({0, 0, -10});
        camera->addComponent<Camera>();
    }
    void TearDown() override
    {
        screenshots->finishSaving(); // a photo still being saved writes into the folder
        log::setEcho(true);
        fs::remove_all(galleryRoot);
    }
    void steps(int frames)
    {
        for (int i = 0; i < frames; ++i)
            world.step(kFrame);
    }
    void wait(double seconds)
    {
        // Time moves in whole frames, so a wait may run over by less than one frame; wait(0.1)
        // takes about 6 steps. The small tolerance keeps rounding in the summed time from adding a
        // further step.
        double until = world.time() + seconds;
        while (world.time() + 1e-9 < until)
            world.step(kFrame);
    }
    int played(const std::string& name)
    {
        // Counts over the whole event list, which keeps growing during a test, so expectations
        // later in a test are running totals. Clips started in another way than PlayOneShot are
        // not counted.
        int n = 0;
        for (const AudioEvent& e : world.service<AudioDevice>()->events())
            n += e.kind == AudioEvent::Kind::PlayOneShot && e.clip == name;
        return n;
    }
    GameObject* uiObject(const char* name, GameObject* parent = nullptr)
    {
        GameObject* object = world.createObject(name, parent);
        object->addComponent<RectTransform>();
        return object;
    }
};

// ---------------------------------------------------------------------------------------------------
// The photo request and the page

/// The wardrobe screen's parts that a photo touches, and the room's camera control.
class PhotoPage : public PhotoWorld
{
  protected:
    // The camera test destroys this component and adds a new one, so the pointer has to be
    // assigned again there before it is used.
    Animator* cameraMoves = nullptr;
    GameObject* child = nullptr;
    GameObject* mother = nullptr;
    GameObject* page = nullptr;
    GameObject* flash = nullptr;
    UiImage* photo = nullptr;
    // control() compares its argument with this pointer to decide whether the wardrobe's extra
    // references are filled in.
    GameObject* wardrobeControl = nullptr;
    GameObject* roomControl = nullptr;
    GameObject* extraControl = nullptr;
    GameObject* backControl = nullptr;
    GameObject* rightBox = nullptr;
    GameObject* leftBox = nullptr;
    Button* rightOpen = nullptr;
    Button* leftOpen = nullptr;

    void SetUp() override
    {
        PhotoWorld::SetUp();
        cameraMoves = camera->addComponent<Animator>();
        cameraMoves->controller = "main_camera";

        GameObject* audio = world.createObject("AudioController");
        auto* controller = audio->addComponent<AudioController>();
        audio->addComponent<AudioSource>()->loop = true;
        audio->addComponent<AudioSource>();
        // Gives indexes 0 to 22, and each name carries its index, so played("sound22") asks about
        // soundList[22]. A change to this count or naming breaks the sound checks.
        for (int i = 0; i < 23; ++i)
            controller->soundList.push_back(clip("sound" + std::to_string(i), 0.5f));
        // The lines spoken on closing get lengths of their own, 1.87 s for the mother and 1.55 s
        // for the child, because tests time the mouth against them. The names must still match the
        // indexes.
        controller->soundList[16] = clip("sound16", 1.87f);
        controller->soundList[18] = clip("sound18", 1.55f);

        child = world.createObject("ravlo");
        child->addComponent<Animator>()->controller = "mouth_ravlo";
        mother = world.createObject("ravlo_mom");
        mother->addComponent<Animator>()->controller = "mouth_mom";

        page = world.createObject("PhotoBG");
        // Starts hidden, so that a page found active later must have been opened by the photo
        // code.
        page->setActive(false);
        flash = uiObject("Click");
        flash->addComponent<Animator>()->controller = "photo_flash";
        photo = uiObject("Photo")->addComponent<UiImage>();
        // Fully transparent until a capture is shown; tests check that the colour becomes opaque
        // white, or grey after a refusal.
        photo->color = {1, 1, 1, 0};

        // control() passes no reference to these panels, yet their open buttons are expected to
        // switch off during a photo, so TakePhoto has to find them in the world. Keep the names,
        // nesting and child order unless you know how that lookup works.
        rightOpen = panelWithOpenButton("Panel");
        leftOpen = panelWithOpenButton("PanelOther");
        rightBox = uiObject("Holder");
        rightBox->addComponent<CanvasGroup>();
        leftBox = uiObject("HolderOther");
        leftBox->addComponent<CanvasGroup>();
        extraControl = imageObject("PhotoRoomButton");
        backControl = imageObject("BackButton");
        wardrobeControl = imageObject("TakePhotoButton");
        roomControl = imageObject("PhotoButton");
    }

    GameObject* imageObject(const char* name)
    {
        GameObject* object = uiObject(name);
        object->addComponent<UiImage>();
        return object;
    }
    Button* panelWithOpenButton(const char* name)
    {
        GameObject* panel = uiObject(name);
        uiObject("Background", panel);
        uiObject("Scroll", panel);
        return uiObject("OpenButton", panel)->addComponent<Button>();
    }
    // Wires a new TakePhoto to the fixture's objects. The room's control keeps the four wardrobe
    // fields at their defaults, and the room test relies on that difference. Callers step the
    // world once before they press the control.
    TakePhoto* control(GameObject* object)
    {
        auto* photoControl = object->addComponent<TakePhoto>();
        photoControl->player_ravlo = child;
        photoControl->player_mom = mother;
        photoControl->photoBG = page;
        photoControl->takePhotoButton = object;
        photoControl->clickImage = flash;
        photoControl->screenshot = photo;
        if (object == wardrobeControl)
        {
            photoControl->takePhotoBGButton = extraControl;
            photoControl->backButton = backControl;
            photoControl->boxAnimRight = rightBox;
            photoControl->boxAnimLeft = leftBox;
        }
        return photoControl;
    }
    /// Opens a box as the wardrobe does: the camera move parameter is set and the camera eases aside.
    void openBox(const char* parameter)
    {
        cameraMoves->setBool(parameter, true);
        // One second is enough for the move to finish: x ends at -2 for cameraMoveLOpen and at 2
        // for cameraMoveROpen.
        wait(1);
    }
    float cameraX() const { return camera->transform().position().x; }
    bool shown(GameObject* object) const { return object->getComponent<UiImage>()->enabled(); }
    float alpha(GameObject* object) const { return object->getComponent<CanvasGroup>()->alpha; }
    bool flashOn() const { return flash->getComponent<Animator>()->getBool("isTrigger"); }
    int camFlag(TakePhoto* photoControl) const
    {
        // The flag is read by name from the component's field dump, so renaming the field breaks
        // this helper when it runs, not when it is compiled.
        return dumpFields(*photoControl)["animationCamFlag"].get<int>();
    }
    // Not the opposite of wardrobeShown(): each asks for every part to be in one state, so a
    // half-hidden wardrobe makes both return false.
    bool wardrobeHidden() const
    {
        return !shown(wardrobeControl) && !shown(extraControl) && !shown(backControl) &&
               alpha(rightBox) == 0 && alpha(leftBox) == 0 && !rightOpen->enabled() && !leftOpen->enabled();
    }
    bool wardrobeShown() const
    {
        return shown(wardrobeControl) && shown(extraControl) && shown(backControl) && alpha(rightBox) == 1 &&
               alpha(leftBox) == 1 && rightOpen->enabled() && leftOpen->enabled();
    }
};

TEST_F(PhotoPage, CameraIsCentredForTheCaptureAndGoesBackOnClosing)
{
    struct Case
    {
        const char* openParameter; // null: no box open
        float before, during, after;
        int flag;
    };
    // With a box open the camera goes from -2 or 2 to 0 for the capture and back on closing, and
    // the flag (1 or 2) records which side. With no box it stays at 0.7 and the flag stays 0, so
    // an off-centre camera alone does not cause centring.
    const Case cases[] = {
        {"cameraMoveLOpen", -2, 0, -2, 1},
        {"cameraMoveROpen", 2, 0, 2, 2},
        {nullptr, 0.7f, 0.7f, 0.7f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.openParameter ? c.openParameter : "no box open");
        world.destroy(cameraMoves); // a fresh controller in its centre state
        cameraMoves = camera->addComponent<Animator>();
        cameraMoves->controller = "main_camera";
        // With root motion on, the animator leaves the position alone, so the 0.7 set by code
        // below survives the steps that follow.
        cameraMoves->applyRootMotion = c.openParameter == nullptr; // no box: code placed the camera
        camera->transform().setPosition({0, 0, -10});
        if (c.openParameter)
            openBox(c.openParameter);
        else
            camera->transform().setPosition({c.before, 0, -10});
        ASSERT_NEAR(cameraX(), c.before, 1e-3);

        TakePhoto* photoControl = control(wardrobeControl);
        steps(1);
        photoControl->OnSaveScreenshotPress();
        EXPECT_NEAR(cameraX(), c.during, 1e-5);
        EXPECT_EQ(camFlag(photoControl), c.flag);
        // Longer than the delay before the page opens, so the position is checked both before and
        // after the opening.
        wait(1.5);
        EXPECT_NEAR(cameraX(), c.during, 1e-5) << "root motion keeps the camera centred meanwhile";
        EXPECT_TRUE(page->activeSelf());
        photoControl->closePhotoPage();
        EXPECT_NEAR(cameraX(), c.after, 1e-5);
        EXPECT_EQ(camFlag(photoControl), 0);
        // After a box case the animator must drive the camera again. The case without a box is
        // left out because the test itself switched root motion on there.
        if (c.openParameter)
        {
            EXPECT_FALSE(cameraMoves->applyRootMotion);
        }
        // The next case adds a TakePhoto to the same control, so this one has to go first or two
        // of them would sit on one object.
        world.destroy(photoControl);
        steps(1);
    }
}

TEST_F(PhotoPage, WardrobePhotoFromRequestToClosing)
{
    TakePhoto* photoControl = control(wardrobeControl);
    steps(1);
    // No step runs before the checks that follow, so the hiding must happen inside the call. The
    // capture comes at the end of the same frame and would otherwise show the controls.
    photoControl->OnSaveScreenshotPress();
    EXPECT_TRUE(wardrobeHidden()) << "hidden within the frame of the request";
    EXPECT_TRUE(flashOn());
    EXPECT_EQ(screenshots->pendingRequests(), 1);

    // One step is enough for the capture, the shutter sound and the sprite, but not for the page,
    // which is still closed below.
    steps(1); // captured at the end of the frame
    ASSERT_NE(photo->sprite, nullptr);
    EXPECT_EQ(photo->sprite->sourceSize().x, 1280);
    EXPECT_EQ(photo->sprite->sourceSize().y, 720);
    EXPECT_EQ(photo->sprite->pivot(), (Vec2{0, 0}));
    EXPECT_EQ(photo->color, (Color{1, 1, 1, 1}));
    EXPECT_EQ(played("sound5"), 1) << "the shutter";
    EXPECT_FALSE(page->activeSelf());

    wait(1);
    EXPECT_TRUE(page->activeSelf());
    EXPECT_FALSE(child->activeSelf()) << "the character is hidden behind the page";
    EXPECT_FALSE(flashOn());
    EXPECT_EQ(played("sound20"), 1) << "the child's 'wooow'";
    EXPECT_TRUE(wardrobeHidden());

    photoControl->closePhotoPage();
    EXPECT_FALSE(page->activeSelf());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_TRUE(wardrobeShown());
    EXPECT_EQ(played("sound18"), 1);
    EXPECT_TRUE(child->getComponent<Animator>()->getBool("mouth"));
    // The two waits stand on either side of the child's 1.55 s line: after 1.5 s the mouth is
    // still open, and after 1.6 s it has closed.
    wait(1.5);
    EXPECT_TRUE(child->getComponent<Animator>()->getBool("mouth"));
    wait(0.1);
    EXPECT_FALSE(child->getComponent<Animator>()->getBool("mouth")) << "closed after the line's 1.55 s";
    EXPECT_EQ(played("sound16"), 0);
}

TEST_F(PhotoPage, ASceneChangeThatTakesHerAwayLeavesNoErrors)
{
    // Collects log lines from here to the end of the test, across both halves, so the count at the
    // end covers both ways of leaving.
    log::Capture capture;
    TakePhoto* photoControl = control(wardrobeControl);
    steps(1);
    photoControl->OnSaveScreenshotPress();
    wait(1.2);
    ASSERT_TRUE(page->activeSelf());
    // The control was given this object and would show it again on closing; the page must still
    // close once it is gone.
    world.destroy(child); // the scene is left while the page shows
    photoControl->closePhotoPage();
    EXPECT_FALSE(page->activeSelf());

    world.destroy(photoControl);
    // The second half uses the mother, so the loss of either character is covered.
    prefs::set(world, prefs::kPlayer, 1);
    photoControl = control(wardrobeControl);
    steps(1);
    photoControl->OnSaveScreenshotPress();
    steps(1);
    // The first step has already taken the photo, so the request is half done: the delayed opening
    // must give up, and the page stays closed.
    world.destroy(mother); // the scene is left between the shutter and the page
    wait(1.2);
    EXPECT_FALSE(page->activeSelf());
    EXPECT_EQ(capture.count("TakePhoto"), 0);
}

TEST_F(PhotoPage, TheMotherHearsNoWooowAndSaysHerOwnLine)
{
    // The value 1 makes the mother the chosen character; tests that leave the preference unset get
    // the child.
    prefs::set(world, prefs::kPlayer, 1);
    TakePhoto* photoControl = control(wardrobeControl);
    steps(1);
    photoControl->OnSaveScreenshotPress();
    wait(1.2);
    EXPECT_FALSE(mother->activeSelf());
    EXPECT_TRUE(child->activeSelf()) << "only the chosen character is hidden";
    photoControl->closePhotoPage();
    EXPECT_EQ(played("sound20"), 0);
    EXPECT_EQ(played("sound16"), 1);
    EXPECT_EQ(played("sound18"), 0);
    EXPECT_TRUE(mother->getComponent<Animator>()->getBool("mouthMom"));
    // Just longer than the mother's 1.87 s line, so the mouth has to be closed by now.
    wait(1.9);
    EXPECT_FALSE(mother->getComponent<Animator>()->getBool("mouthMom"));
}

TEST_F(PhotoPage, TheRoomControlLeavesTheWardrobeAloneAndSaysNothing)
{
    // A box is opened first to put the camera at -2; from the centre, a wrong centring by the
    // room's control would not show.
    openBox("cameraMoveLOpen");
    TakePhoto* roomPhoto = control(roomControl);
    TakePhoto* wardrobePhoto = control(wardrobeControl);
    wardrobeControl->setActive(false); // the wardrobe's controls are hidden in the photo room
    steps(1);

    roomPhoto->OnSaveScreenshotPress();
    EXPECT_FALSE(shown(roomControl));
    EXPECT_TRUE(shown(extraControl));
    EXPECT_TRUE(shown(backControl));
    EXPECT_EQ(alpha(rightBox), 1);
    EXPECT_TRUE(rightOpen->enabled());
    EXPECT_NEAR(cameraX(), -2, 1e-3) << "the room never centres the camera";
    EXPECT_EQ(camFlag(roomPhoto), 0);
    EXPECT_TRUE(flashOn());

    wait(1.2);
    EXPECT_TRUE(page->activeSelf());
    EXPECT_EQ(played("sound5"), 1) << "only the visible control takes part in the capture";
    // The wardrobe's component took no photo, so its close call must not speak a line. The sound
    // checks below cover both calls.
    wardrobePhoto->closePhotoPage(); // both are bound to the close control
    roomPhoto->closePhotoPage();
    EXPECT_FALSE(page->activeSelf());
    EXPECT_TRUE(shown(roomControl));
    // Gives a line started late time to turn up in the event list before its absence is checked.
    wait(2);
    EXPECT_EQ(played("sound18"), 0);
    EXPECT_FALSE(child->getComponent<Animator>()->getBool("mouth"));
}

TEST_F(PhotoPage, NoPhotoAtAllDuringADrag)
{
    GameObject* dressing = child; // the room's controls find her boxes by her name
    dressing->setActive(false);   // her boxes stay inert; the test sets their fields
    auto* right = dressing->addComponent<BoxAnimRight>();
    auto* left = dressing->addComponent<BoxAnimLeft>();
    openBox("cameraMoveLOpen");
    TakePhoto* photoControl = control(wardrobeControl);
    photoControl->player_ravlo = dressing;
    steps(1);

    // Each pass has a drag in one box and none in the other: first right 3 and left 0, then right
    // 0 and left 5. Either one alone must block the photo, and the values differ so that no single
    // index is special.
    for (int side = 0; side < 2; ++side)
    {
        right->pullObject = side == 0 ? 3 : 0;
        left->pullObject = side == 1 ? 5 : 0;
        photoControl->OnSaveScreenshotPress();
        EXPECT_NEAR(cameraX(), -2, 1e-3) << "the camera is not centred";
        EXPECT_EQ(camFlag(photoControl), 0);
        EXPECT_FALSE(cameraMoves->applyRootMotion);
        EXPECT_TRUE(wardrobeShown());
        EXPECT_FALSE(flashOn());
        EXPECT_EQ(screenshots->pendingRequests(), 0);
        steps(1);
    }
    // Covers the usual delay of the page, so an opening started by a refused request would be seen
    // here.
    wait(1.5);
    EXPECT_FALSE(page->activeSelf());
}

TEST_F(PhotoPage, SavedAsJpegNamedByTheLocalTime)
{
    auto clock = std::make_unique<ScriptedClock>(world.clock());
    // tm_year counts from 1900 and tm_mon from zero, so this is 5 March 2024, 15:07:09. The file
    // name expected below puts the time first on a 12-hour clock, then day, month and short year:
    // 03-07-09_05-03-24.
    std::tm when{};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 5;
    when.tm_hour = 15;
    when.tm_min = 7;
    when.tm_sec = 9;
    clock->set(when);
    world.setService<Clock>(std::move(clock));

    TakePhoto* photoControl = control(wardrobeControl);
    steps(1);
    photoControl->OnSaveScreenshotPress();
    steps(1);
    // The file is written after the capture, so looking for it without this wait would depend on
    // timing.
    screenshots->finishSaving();
    fs::path file = galleryRoot / "Ravlo" / "Velkinor_03-07-09_05-03-24.jpg";
    ASSERT_TRUE(fs::exists(file));
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(0, 3), "\xFF\xD8\xFF") << "a JPEG";
    // An Exif block carries its name as plain ASCII text, so a search through the raw bytes can
    // find it.
    EXPECT_EQ(bytes.find("Exif"), std::string::npos) << "no camera, place or time metadata";
    EXPECT_EQ(bytes.find("GPS"), std::string::npos);
    EXPECT_EQ(fs::directory_iterator(galleryRoot / "Ravlo")->path(), file) << "nothing else in the album";
}

TEST_F(PhotoPage, AnUnsavedPhotoIsLoggedAndStillShown)
{
    TakePhoto* photoControl = control(wardrobeControl);
    steps(1);
    log::Capture capture;
    // The handler takes one string for both outcomes: a path when the photo was saved, a word such
    // as DENIED when not. The two words and one path give the two log lines expected below.
    photoControl->ScreenshotSaved("DENIED");
    photoControl->ScreenshotSaved("TIMEOUT");
    photoControl->ScreenshotSaved((galleryRoot / "Ravlo" / "Velkinor_x.jpg").string());
    EXPECT_EQ(capture.count("not saved to the gallery"), 2);
    EXPECT_TRUE(capture.lines()[0].error);

    world.setService<Gallery>(nullptr); // nothing can be saved now
    photoControl->OnSaveScreenshotPress();
    wait(1.2);
    EXPECT_TRUE(page->activeSelf());
    EXPECT_NE(photo->sprite, nullptr);
    // One line comes from the direct DENIED call above and one from the photo taken without a
    // gallery; the TIMEOUT line does not match this longer text.
    EXPECT_EQ(capture.count("not saved to the gallery: DENIED"), 2);
}

TEST_F(PhotoPage, ARefusalGreysThePageAndSaysOhNoOnceWhetherItComesBeforeOrAfterTheOpening)
{
    auto refusable =
        std::make_unique<RefusableGallery>(createFolderGallery(galleryRoot, createSdlImageCodec()));
    refusable->setRefusing(true);
    world.setService<Gallery>(std::move(refusable));
    TakePhoto* photoControl = control(wardrobeControl);
    steps(1);
    log::Capture capture;
    photoControl->OnSaveScreenshotPress();
    steps(1);
    // Forces the first order of events: the refusal is known about a second before the page opens,
    // so the opening itself has to show the grey picture and play the sound.
    screenshots->finishSaving(); // the refusal answered before the page opens
    wait(1.1);
    EXPECT_TRUE(page->activeSelf());
    EXPECT_FALSE(photoControl->photoKept());
    EXPECT_EQ(photo->color, (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(played("sound22"), 1) << "the soft 'oh-oh', once";
    EXPECT_EQ(played("sound20"), 0);

    photoControl->closePhotoPage();
    // The gallery was moved into the world, so it has to be fetched back from there to change its
    // answer.
    dynamic_cast<RefusableGallery*>(world.service<Gallery>())->setRefusing(false);
    photoControl->OnSaveScreenshotPress();
    wait(1.1);
    screenshots->finishSaving();
    EXPECT_TRUE(photoControl->photoKept());
    EXPECT_EQ(played("sound22"), 1);
    // Forces the other order: the page is already open with a kept photo, so the handler must grey
    // the picture at once. The sound total goes from 1 to 2, which shows that the kept photo added
    // none.
    photoControl->ScreenshotSaved("DENIED"); // as a refusal answered after the opening
    EXPECT_EQ(photo->color, (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(played("sound22"), 2);
}

namespace
{
/// A gallery whose saves wait for the test to open a gate.
class GatedGallery : public Gallery
{
  public:
    // Takes ownership of the real gallery. A shared future is used because several saves may wait
    // on the same gate, while a plain future can be read just once.
    GatedGallery(std::unique_ptr<Gallery> inner, std::shared_future<void> gate)
        : inner_(std::move(inner)), gate_(std::move(gate))
    {
    }
    std::string save(const Image& image, const SaveRequest& request, const std::tm& localTime) override
    {
        // Holds back the thread that does the saving, not the test: in the test below, the step
        // that starts the save returns while this call is still waiting.
        gate_.wait();
        return inner_->save(image, request, localTime);
    }
    std::vector<fs::path> photos(const std::string& albumName) const override
    {
        // Deliberately not gated: a listing made before the save has finished returns without the
        // new photo, which is the mistake the test looks for.
        return inner_->photos(albumName);
    }

  private:
    std::unique_ptr<Gallery> inner_;
    std::shared_future<void> gate_;
};
} // namespace

TEST_F(PhotoWorld, TheAlbumOpenedWhileAPhotoIsBeingSavedListsIt)
{
    // The camera control, then at once the album's: the photo is still being written (the gallery
    // opens its gate a little later, from another thread) when the album lists its photos.
    std::promise<void> gate;
    world.setService<Gallery>(std::make_unique<GatedGallery>(
        createFolderGallery(galleryRoot, createSdlImageCodec()), gate.get_future().share()));
    GameObject* page = world.createObject("AlbumPage");
    auto* album = page->addComponent<PhotoAlbum>();
    page->setActive(false);
    screenshots->requestSave({"Velkinor", "Ravlo", "jpeg"});
    steps(1);
    // Proves that the photo is still waiting at the gate. Had it already been written, the album
    // would list it even without waiting for saves.
    ASSERT_EQ(screenshots->savesInFlight(), 1);
    // openAlbum() is expected to hold up this thread until the save is done, so the gate must be
    // opened from another one. The 50 ms let that call begin first.
    std::thread opener(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            gate.set_value();
        });
    album->openAlbum();
    // The thread uses gate by reference, so it must end before gate goes out of scope.
    opener.join();
    EXPECT_EQ(album->photoCount(), 1);
}

// ---------------------------------------------------------------------------------------------------
// The capture band

class CaptureBand : public PhotoWorld
{
  protected:
    GameObject* canvas = nullptr;

    /// The photo room's canvas with a bottom bar "Tab" and the band "Cam" above it (canvas units).
    void buildRoom(float tabHeight, float camHeight, bool withCam = true)
    {
        canvas = world.createObject("CanvasRoom");
        canvas->addComponent<Canvas>();
        GameObject* tab = uiObject("Tab", canvas);
        auto* tabRect = tab->getComponent<RectTransform>();
        tabRect->setSizeDelta({400, tabHeight});
        if (withCam)
        {
            GameObject* cam = uiObject("Cam", canvas);
            cam->getComponent<RectTransform>()->setSizeDelta({400, camHeight});
            // Transparent, but the image component matters: the band test finds this object as the
            // canvas's first child with a UiImage.
            cam->addComponent<UiImage>()->color = {1, 1, 1, 0};
        }
        // One step lets the canvas take its size from the screen before the band is measured.
        steps(1);
    }
    // Asks for the rectangle without taking a photo, so a test can change the layout and ask
    // again.
    Rect area() { return screenshots->captureArea(world, SaveRequest{"Velkinor", "Ravlo", "jpeg"}); }
};

TEST_F(CaptureBand, TheBandThatCamCoversAboveTab)
{
    world.createObject("PhotoButton")->addComponent<TakePhoto>();
    buildRoom(220, 660);
    Rect band = area();
    EXPECT_NEAR(band.x, 0, 1e-3);
    EXPECT_NEAR(band.width, 1280, 1e-3);
    // The canvas is 1080 units high on a screen of 720 pixels, so each unit is two thirds of a
    // pixel: the band starts at 146.67, the top of the bar, and is 440 high.
    EXPECT_NEAR(band.y, 220.0f / 1080 * 720, 1e-2);
    EXPECT_NEAR(band.height, 660.0f / 1080 * 720, 1e-2);

    // 1000 units are 666.67 pixels, and with the 146.67 below them the band would end at 813.33,
    // past the 720 of the screen.
    canvas->getComponentInChildren<UiImage>()->gameObject().getComponent<RectTransform>()->setSizeDelta(
        {400, 1000});
    band = area();
    EXPECT_NEAR(band.y + band.height, 720, 1e-2) << "clamped to the screen";
}

TEST_F(CaptureBand, WholeScreenUnlessAllThreeExistAndTheCanvasHasHeight)
{
    world.createObject("PhotoButton")->addComponent<TakePhoto>();
    const Rect whole{0, 0, 1280, 720};
    EXPECT_EQ(area(), whole) << "the wardrobe screen: no Cam";
    buildRoom(220, 660, false);
    EXPECT_EQ(area(), whole) << "Tab and CanvasRoom without Cam";

    GameObject* cam = uiObject("Cam", canvas);
    cam->getComponent<RectTransform>()->setSizeDelta({400, 660});
    cam->addComponent<UiImage>();
    EXPECT_NE(area(), whole);
    // The same Cam that gave a band one line earlier is switched off, so its active state is the
    // sole difference between the two results.
    cam->setActive(false);
    EXPECT_EQ(area(), whole) << "an inactive Cam is not found";
    cam->setActive(true);

    auto* flat = canvas->getComponent<Canvas>();
    // In world space the canvas keeps the size given to it instead of the screen's, which is how
    // its height can become 0. There is then no scale from canvas units to pixels, and the whole
    // screen is the fallback.
    flat->worldSpace = true;
    canvas->getComponent<RectTransform>()->setSizeDelta({1920, 0});
    steps(1);
    EXPECT_EQ(area(), whole) << "a canvas of height 0";
}

// ---------------------------------------------------------------------------------------------------
// The webcam backdrop

class Backdrop : public PhotoWorld
{
  protected:
    GameObject* surface = nullptr;
    WebCamPhotoCamera* backdrop = nullptr;

    void SetUp() override
    {
        PhotoWorld::SetUp();
        surface = world.createObject("CamPhoto");
        // A width of 17.7778 to a height of 10 is the shape of a 16:9 view.
        surface->transform().setLocalScale({17.7778f, 10, 1});
        // A tilt that is not zero shows whether the camera's angle is added to the surface's own
        // or replaces it.
        surface->transform().setEulerAngles({0, 0, 10});
        surface->addComponent<SurfaceRenderer>()->picture = loadSprite("photo_bg1");
        backdrop = surface->addComponent<WebCamPhotoCamera>();
        steps(1);
    }
    // The cast holds because PhotoWorld::SetUp installs a HeadlessCamera as the camera service; a
    // test that installs another device must not use this helper.
    HeadlessCamera& device() { return static_cast<HeadlessCamera&>(*world.service<CameraDevice>()); }
    float angle() const { return surface->transform().eulerAngles().z; }
};

TEST_F(Backdrop, ScaleXSpansTheViewsWidth)
{
    struct Case
    {
        Screen screen;
        float expected;
    };
    // The expected width is the height of 10 times the screen's aspect ratio: 1024 / 768 gives
    // 13.3333 and 2520 / 1080 gives 23.3333.
    const Case cases[] = {{{1024, 768}, 13.3333f}, {{1920, 1080}, 17.7778f}, {{2520, 1080}, 23.3333f}};
    for (const Case& c : cases)
    {
        world.setScreen(c.screen);
        // The scale is read without a step in between, so InitCam itself must compute it, from the
        // screen set just before.
        backdrop->InitCam();
        EXPECT_NEAR(surface->transform().localScale().x, c.expected, 1e-3);
        EXPECT_NEAR(surface->transform().localScale().y, 10, 1e-6);
    }
}

TEST_F(Backdrop, TurnsWithTheCamerasAngleWithinTheFrame)
{
    device().setFrames("camera_frames");
    backdrop->InitCam();
    steps(1);
    EXPECT_NEAR(angle(), 10, 1e-3);
    // The result is the surface's own 10 degrees plus the camera's angle, 100 here. Back at 0 it
    // must be 10 again, so the turn is worked out from the starting angle and does not build up
    // from frame to frame.
    device().setRotation(90);
    steps(1);
    EXPECT_NEAR(angle(), 100, 1e-3);
    device().setRotation(0);
    steps(1);
    EXPECT_NEAR(angle(), 10, 1e-3);
}

TEST_F(Backdrop, TheLivePictureReplacesTheSurfacesOwnOnceFramesArrive)
{
    auto* renderer = surface->getComponent<SurfaceRenderer>();
    backdrop->InitCam(); // no camera: nothing is delivered
    steps(3);
    EXPECT_EQ(renderer->picture->name(), "photo_bg1");

    // The same call is repeated with frames on offer, so the change of picture is due to their
    // arrival and not to InitCam alone.
    device().setFrames("camera_frames");
    backdrop->InitCam();
    steps(1);
    EXPECT_EQ(renderer->picture->name(), "webcam");
    EXPECT_EQ(renderer->picture->sourceSize().x, 320);
}

TEST_F(Backdrop, EveryVisitStartsANewCameraImage)
{
    device().setFrames("camera_frames");
    backdrop->InitCam();
    // Holding the old stream keeps it alive after it is replaced, so its state can still be read
    // and the new stream cannot get the same address, which would spoil the comparison below.
    std::shared_ptr<CameraStream> first = backdrop->webCamTexture;
    ASSERT_TRUE(first && first->isPlaying());
    first->stop(); // the scene flow stops it when the room closes
    backdrop->InitCam();
    EXPECT_NE(backdrop->webCamTexture, first);
    EXPECT_TRUE(backdrop->webCamTexture->isPlaying());
    EXPECT_FALSE(first->isPlaying());
    steps(2);
    EXPECT_EQ(surface->getComponent<SurfaceRenderer>()->picture->name(), "webcam");

    // Held for the same reason: the stream must outlive the destroyed backdrop so that the test
    // can see that it was stopped.
    std::shared_ptr<CameraStream> last = backdrop->webCamTexture;
    world.destroy(surface);
    steps(1);
    EXPECT_FALSE(last->isPlaying()) << "destroying the backdrop stops its camera image";
}

} // namespace
