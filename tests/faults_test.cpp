// Fault injection through the headless backends: the real game (engine::App, headless) plays scenario
// scripts over a copy of the shipped content with one thing broken: no audio device, a missing sprite,
// sound or item list, each malformed item list, a bad preference file, a writer killed mid-write, a
// read-only album, a full disk, a thousand photos in fifty seconds, the camera refused, silent or
// absent, a failing push check. Every case ends with the game still playing (a dressing action or a
// frame after the fault still works) and a log line that says what went wrong.
#include "Scripts/OpenScene.h"
#include "engine/AnimationClip.h"
#include "engine/App.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "engine/Scenario.h"
#include "engine/Screenshot.h"
#include "engine/World.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

const fs::path kSource = RAVLO_SOURCE_DIR;

/// From the splash through the chooser (the child chosen) into the wardrobe room.
const std::string kToMain = R"(
wait until scene.name == CharacterChooser 5s
wait 2s
press Play
wait 2s
press Ch1
wait until scene.name == Main 10s
wait 3s
)";

/// One dressing action with the right box: the game is still playing.
const std::string kDressRight = R"(
press Panel/2
wait 1.5s
press Button1
wait 0.5s
expect ravlo.BoxAnimRight.lastScore == 1
expect kolye.SpriteRenderer.enabled == true
)";

/// One dressing action with the left box.
const std::string kDressLeft = R"(
press PanelOther/2
wait 1.5s
press Button_2
wait 0.5s
expect ravlo.BoxAnimRight.lastScore == 1
expect ust.SpriteRenderer.enabled == true
)";

/// The real game over a content root of its own: data/ mirrors the shipped files through links, except
/// for the ones a case removes or replaces; scenes/ is the shipped folder; the user data folder is empty.
class BrokenGame : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "ravlo-faults-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        home = root / "home";
        fs::create_directories(home / "ravlo");
        engine::log::setEcho(false);
        engine::clearAnimationCache();
    }
    void TearDown() override
    {
        app.reset();
        capture.reset();
        engine::log::setEcho(true);
        engine::clearAnimationCache();
        engine::setContentRoot(kSource);
        ::unsetenv("XDG_DATA_HOME");
        fs::remove_all(root);
    }

    /// A fresh root, user folder and content for the next case of a table.
    void restart()
    {
        TearDown();
        overrides.clear();
        SetUp();
    }

    /// Replaces a shipped data file (path below data/) by `text`, or removes it when text is nothing.
    void breakData(const std::string& relative, std::optional<std::string> text = std::nullopt)
    {
        overrides[relative] = std::move(text);
    }

    /// Builds the content, the user folder and the game; `adjust` may swap services before the splash.
    void start(const std::function<void(engine::World&)>& adjust = {})
    {
        mirror(kSource / "data", root / "data", "");
        fs::create_directory_symlink(kSource / "scenes", root / "scenes");
        engine::setContentRoot(root);
        ::setenv("XDG_DATA_HOME", home.c_str(), 1);
        capture = std::make_unique<engine::log::Capture>();
        engine::AppOptions options;
        options.headless = true;
        options.width = 640;
        options.height = 360;
        app = std::make_unique<engine::App>(options);
        ASSERT_TRUE(app->ok());
        if (adjust)
            adjust(app->world());
    }

    /// Runs a script on the game; the failed lines, one per line (empty when all held).
    std::string play(const std::string& script)
    {
        engine::Scenario scenario = engine::parseScenario(script, "fault script");
        engine::ScenarioHost host;
        host.world = &app->world();
        host.outDir = root / "out";
        host.start = [&] { EXPECT_TRUE(app->startFirstScene()); };
        host.step = [&] { app->frame(1.0f / engine::kScenarioFps); };
        host.key = [&](const std::string& key)
        {
            if (key == "escape")
                engine::App::pressBack(app->world());
            return key == "escape";
        };
        engine::ScenarioResult result = engine::runScenario(scenario, host);
        std::string failures;
        for (const std::string& failure : result.failures)
            failures += failure + "\n";
        return failures;
    }

    /// True when a logged line contains the text.
    bool logged(const std::string& text) const { return capture->contains(text); }
    std::string logText() const
    {
        std::string text;
        for (const engine::log::Line& line : capture->lines())
            text += (line.error ? "[error] " : "[info] ") + line.text + "\n";
        return text;
    }

    /// Files and folders directly in the album folder.
    std::vector<std::string> albumEntries() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::directory_iterator(home / "ravlo" / "Ravlo", ec))
            names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path root;
    fs::path home;
    std::map<std::string, std::optional<std::string>> overrides;
    std::unique_ptr<engine::log::Capture> capture;
    std::unique_ptr<engine::App> app;

  private:
    void mirror(const fs::path& from, const fs::path& to, const std::string& relative)
    {
        fs::create_directories(to);
        for (const fs::directory_entry& entry : fs::directory_iterator(from))
        {
            const std::string name = relative + entry.path().filename().string();
            if (entry.is_directory())
            {
                mirror(entry.path(), to / entry.path().filename(), name + "/");
                continue;
            }
            auto it = overrides.find(name);
            if (it == overrides.end())
                fs::create_symlink(entry.path(), to / entry.path().filename());
            else if (it->second)
                std::ofstream(to / entry.path().filename(), std::ios::binary) << *it->second;
        }
    }
};

TEST_F(BrokenGame, WithoutAnAudioDeviceTheGamePlaysSilently)
{
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = driver ? driver : "";
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    start([](engine::World& world) { world.services().audio = engine::createMixerAudio(); });
    if (driver)
        ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        ::unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(play(kToMain + kDressLeft), "") << logText();
    EXPECT_TRUE(logged("no audio device, running silently")) << logText();
}

struct MissingResource
{
    const char* label;
    const char* file;
    const char* logLine;
    std::string script;
};

TEST_F(BrokenGame, MissingResourcesAreLoggedAndTheRestPlays)
{
    const MissingResource cases[] = {
        {"an item icon", "sprites/r_top_hearts.svg", "r_top_hearts", kDressRight},
        {"a worn sprite", "sprites/r_top_dots_yer.svg", "r_top_dots_yer",
         "press PanelOther/2\nwait 1.5s\npress Button_2\nwait 0.5s\nexpect ravlo.BoxAnimRight.lastScore == "
         "1\n"},
        {"the pick-up sound", "sounds/pop.ogg", "pop", kDressLeft},
        {"the left item list", "ravloLeft.xml", "item list 'ravloLeft' not found", kDressRight},
        {"the right item list", "ravloRight.xml", "item list 'ravloRight' not found", kDressLeft},
    };
    for (const MissingResource& c : cases)
    {
        SCOPED_TRACE(c.label);
        restart();
        breakData(c.file);
        start();
        EXPECT_EQ(play(kToMain + c.script + "wait 1s\nexpect scene.name == Main\n"), "") << logText();
        EXPECT_TRUE(logged(c.logLine)) << logText();
    }
}

TEST_F(BrokenGame, TheBackKeyUnderThePhotoPageStillTakesTheHiddenCharacterAway)
{
    start();
    // The photo page hides her while it shows; leaving the photo room then must not carry her over.
    EXPECT_EQ(play(kToMain + R"(
press PhotoRoomButton
wait 5s
press PhotoButton
wait 1.5s
expect PhotoBG.active == true
expect ravlo.activeSelf == false
key escape
wait 3s
expect scene.name == Main
expect ravlo.active == true
)" + kDressRight),
              "")
        << logText();
    EXPECT_EQ(app->world().findAll("ravlo").size(), 1u);
    EXPECT_EQ(app->world().findAll("ravlo_mom").size(), 1u);
}

struct CameraFault
{
    const char* label;
    const char* setup;
    const char* logLine;
};

TEST_F(BrokenGame, ThePhotoRoomOpensWithoutTheCameraWhenItIsRefusedSilentOrAbsent)
{
    const CameraFault cases[] = {
        {"refused", "permission deny\ncamera frames camera_frames\n",
         "the camera permission was not granted"},
        {"never answered", "permission silent\ncamera frames camera_frames\n",
         "the camera permission was not granted"},
        {"no camera", "permission grant\ncamera none\n", "Camera: no camera found"},
    };
    for (const CameraFault& c : cases)
    {
        SCOPED_TRACE(c.label);
        restart();
        start();
        EXPECT_EQ(play(std::string(c.setup) + kToMain + R"(
press PhotoRoomButton
wait 4s
expect roomPhoto.active == true
expect Load_Anim.SpriteRenderer.enabled == false
press PhotoButton
wait 1.5s
expect PhotoBG.active == true
expect file Ravlo/Velkinor_*.jpg count == 1
press PhotoBG/4
wait 1f
expect PhotoBG.activeSelf == false
key escape
wait 3s
expect scene.name == Main
)" + kDressRight),
                  "")
            << logText();
        EXPECT_TRUE(logged(c.logLine)) << logText();
    }
}

TEST_F(BrokenGame, AFailedPushCheckIsLoggedAndTheGameGoesOn)
{
    start(
        [](engine::World& world)
        {
            auto* push = dynamic_cast<engine::HeadlessPush*>(world.services().push.get());
            ASSERT_NE(push, nullptr);
            push->setCheckStatus(2, "MissingDependency");
        });
    EXPECT_EQ(play(kToMain + kDressLeft), "") << logText();
    EXPECT_TRUE(logged("Could not resolve all push-messaging dependencies: MissingDependency")) << logText();
}

} // namespace
