// Fault injection through the headless backends: the real game (engine::App, headless) plays scenario
// scripts over a copy of the shipped content with one thing broken: no audio device, a missing sprite,
// sound or item list, each malformed item list, a bad preference file, a writer killed mid-write, a
// read-only album, a full disk, a thousand photos in fifty seconds, the camera refused, silent or
// absent, a failing push check. Every case ends with the game still playing (a dressing action or a
// frame after the fault still works) and a log line that says what went wrong.
#include "Scripts/OpenScene.h"
#include "app/App.h"
#include "content_copy.h"
#include "engine/animation/AnimationClip.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/headless/HeadlessAudio.h"
#include "engine/headless/HeadlessPush.h"
#include "engine/platform/linux/FilePreferenceStore.h"
#include "engine/platform/linux/FolderGallery.h"
#include "engine/platform/linux/UserFolders.h"
#include "engine/platform/linux/WindowSettings.h"
#include "engine/platform/sdl/MixerAudio.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/reflect/SceneLoader.h"
#include "engine/render/RasterCache.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Sprite.h"
#include "engine/services/Audio.h"
#include "engine/services/Preferences.h"
#include "engine/services/Push.h"
#include "engine/services/SoundFile.h"
#include "fake_v4l2.h"
#include "game_run.h"
#include "scenario/ScenarioRunner.h"
#include "scoped_env.h"
#include "sound_files.h"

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
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

const fs::path kSource = RAVLO_SOURCE_DIR;

const std::string& kToMain = game_run::kIntoTheChildsRoom;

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

/// The real game over a content root of its own: data/ mirrors the shipped files (hard links), except
/// for the ones a case removes or replaces; scenes/ is the shipped folder; the user data folder is empty.
class BrokenGame : public game_run::GameRun
{
  protected:
    BrokenGame() : GameRun("fault script") {}

    void SetUp() override
    {
        makeRoot("faults");
        home = root / "home";
        pictures = root / "pictures";
        fs::create_directories(home / "ravlo");
        engine::log::setEcho(false);
        engine::clearAnimationCache();
    }
    void TearDown() override
    {
        closeGame();
        capture.reset();
        engine::log::setEcho(true);
        engine::clearAnimationCache();
        engine::setContentRoot(kSource);
        restoreUserFolders();
        fs::remove_all(root);
    }

    /// A fresh root, user folder and content for the next case of a table.
    void restart()
    {
        TearDown();
        overrides.clear();
        planted.clear();
        SetUp();
    }

    /// Replaces a shipped data file (path below data/) by `text`, or removes it when text is nothing; a
    /// file that is not shipped is added.
    void breakData(const std::string& relative, std::optional<std::string> text = std::nullopt)
    {
        overrides[relative] = std::move(text);
    }

    /// Puts something made by `make` (given the path) in place of a data file (path below data/).
    void plantData(const std::string& relative, std::function<void(const fs::path&)> make)
    {
        planted[relative] = std::move(make);
    }

    /// Builds the content, the user folder and the game; `adjust` may swap services before the splash.
    void start(const std::function<void(engine::World&)>& adjust = {})
    {
        mirror(kSource / "data", root / "data", "");
        for (const auto& [relative, text] : overrides)
            if (text && !fs::exists(root / "data" / relative))
                std::ofstream(root / "data" / relative, std::ios::binary) << *text;
        for (const auto& [relative, make] : planted)
        {
            fs::remove(root / "data" / relative);
            make(root / "data" / relative);
        }
        fs::create_directory_symlink(kSource / "scenes", root / "scenes");
        engine::setContentRoot(root);
        if (!withoutHome)
            redirectUserFolders(home, pictures);
        capture = std::make_unique<engine::log::Capture>();
        ASSERT_TRUE(openGame(320, 180));
        if (adjust)
            adjust(app->world());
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
        for (const fs::directory_entry& entry : fs::directory_iterator(pictures / "Ravlo", ec))
            names.push_back(entry.path().filename().string());
        return names;
    }

    /// XDG_DATA_HOME of the game (its data folder is home/ravlo).
    fs::path home;
    /// XDG_PICTURES_DIR of the game (its album is pictures/Ravlo).
    fs::path pictures;
    std::map<std::string, std::optional<std::string>> overrides;
    std::map<std::string, std::function<void(const fs::path&)>> planted;
    std::unique_ptr<engine::log::Capture> capture;
    /// The game starts with XDG_DATA_HOME and XDG_PICTURES_DIR left as the test found them, not
    /// pointed at `home` and `pictures`.
    bool withoutHome = false;

  protected:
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
                content_copy::place(entry.path(), to / entry.path().filename());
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
    engine::log::clearHistory();
    start([](engine::World& world) { world.setService<engine::AudioDevice>(engine::createMixerAudio()); });
    // The device gives up on a worker thread, which reads the driver variable: restore it after that.
    auto gaveUp = []
    {
        for (const engine::log::Line& line : engine::log::history())
            if (line.text.find("no audio device, running silently") != std::string::npos)
                return true;
        return false;
    };
    for (int tries = 0; tries < 1000 && !gaveUp(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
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

std::string fileText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct DamagedVoice
{
    const char* label;
    std::map<std::string, std::optional<std::string>> files;
    const char* logLine;
};

TEST_F(BrokenGame, ADamagedOrLyingVoiceNeverHoldsTheChooser)
{
    // The chooser waits for the chosen character's voice before it opens the wardrobe room.
    const std::string voice = fileText(kSource / "data" / "sounds" / "ravlo_voice.ogg");
    const size_t lastPage = voice.rfind("OggS");
    std::string lying = voice;
    lying.replace(lastPage + 6, 8, sound_files::le(0x2A9A2000u, 4) + sound_files::le(0x40, 4)); // 72 days
    sound_files::resealOggPage(lying, lastPage);
    std::string flipped = voice;
    flipped[lastPage + 40] ^= 0x10;
    const DamagedVoice cases[] = {
        {"a last page claiming 72 days", {{"sounds/ravlo_voice.ogg", lying}}, "more than its size can hold"},
        {"a flipped bit in the last page", {{"sounds/ravlo_voice.ogg", flipped}}, "was skipped"},
        {"a voice of 100 s",
         {{"sounds/ravlo_voice.ogg", std::nullopt},
          {"sounds/ravlo_voice.wav", sound_files::wavBytes(1000, 1, 8, 100000, 100000)}},
         "\"ravlo_voice\" claims 100 s; waiting 5 s at most"},
    };
    for (const DamagedVoice& c : cases)
    {
        SCOPED_TRACE(c.label);
        restart();
        for (const auto& [file, text] : c.files)
            breakData(file, text);
        start();
        EXPECT_EQ(play(kToMain + kDressRight), "") << logText();
        EXPECT_TRUE(logged(c.logLine)) << logText();
    }
}

/// A PNG header declaring width × height pixels, and no pixels.
std::string pngHeader(std::uint32_t width, std::uint32_t height)
{
    auto bigEndian = [](std::uint32_t value)
    {
        std::string out;
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>(value >> shift & 0xFF);
        return out;
    };
    return std::string("\x89PNG\r\n\x1a\n", 8) + bigEndian(13) + "IHDR" + bigEndian(width) +
           bigEndian(height) + std::string("\x08\x06\0\0\0", 5) + bigEndian(0);
}

struct HostileFile
{
    const char* label;
    /// The data file (below data/) replaced, and what takes its place.
    const char* file;
    std::function<void(const fs::path& at, const fs::path& outside)> make;
    /// A line that must be logged; nothing: no error line at all.
    std::optional<std::string> logLine;
    std::string script;
};

TEST_F(BrokenGame, LinksOutOfTheDataFolderAndHostileSpritesAreRefusedAndTheRestPlays)
{
    const fs::path icon = kSource / "data" / "sprites" / "r_top_hearts.svg";
    auto linkToCopy = [&](const fs::path& shipped)
    {
        return [shipped](const fs::path& at, const fs::path& outside)
        {
            fs::copy_file(shipped, outside / shipped.filename());
            fs::create_symlink(outside / shipped.filename(), at);
        };
    };
    auto writing = [](std::string bytes) {
        return [bytes](const fs::path& at, const fs::path&) { std::ofstream(at, std::ios::binary) << bytes; };
    };
    const std::string svg = fileText(icon);
    const HostileFile cases[] = {
        {"an icon linked out of data/", "sprites/r_top_hearts.svg", linkToCopy(icon),
         "leads outside the data folder", kDressRight},
        {"a sound linked out of data/", "sounds/pop.ogg", linkToCopy(kSource / "data" / "sounds" / "pop.ogg"),
         "leads outside the data folder", kDressLeft},
        {"an item list linked out of data/", "ravloLeft.xml", linkToCopy(kSource / "data" / "ravloLeft.xml"),
         "leads outside the data folder", kDressRight},
        {"an icon linked to /dev/zero", "sprites/r_top_hearts.svg",
         [](const fs::path& at, const fs::path&) { fs::create_symlink("/dev/zero", at); },
         "leads outside the data folder", kDressRight},
        {"an icon linked within data/", "sprites/r_top_hearts.svg",
         [&](const fs::path& at, const fs::path&)
         {
             fs::copy_file(icon, at.parent_path() / "hearts_copy.svg");
             fs::create_symlink("hearts_copy.svg", at);
         },
         std::nullopt, kDressRight},
        {"a truncated icon", "sprites/r_top_hearts.svg", writing(svg.substr(0, svg.size() / 2)),
         "cut short (no closing </svg>)", kDressRight},
        {"an icon that is a FIFO", "sprites/r_top_hearts.svg",
         [](const fs::path& at, const fs::path&) { ::mkfifo(at.c_str(), 0600); }, "not a regular file",
         kDressRight},
        {"an icon of 20000x20000 pixels", "sprites/r_top_hearts.svg",
         writing("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20000\" height=\"20000\"></svg>"),
         "a picture of 20000x20000 is larger than", kDressRight},
        {"a PNG icon of 20000x20000 pixels", "sprites/r_top_hearts.png", writing(pngHeader(20000, 20000)),
         "a picture of 20000x20000 is larger than", kDressRight},
    };
    for (const HostileFile& c : cases)
    {
        SCOPED_TRACE(c.label);
        restart();
        const fs::path outside = root / "outside";
        fs::create_directories(outside);
        if (std::string(c.file).ends_with(".png"))
            breakData("sprites/r_top_hearts.svg");
        plantData(c.file, [&](const fs::path& at) { c.make(at, outside); });
        start();
        EXPECT_EQ(play(kToMain + c.script + "wait 1s\nexpect scene.name == Main\n"), "") << logText();
        int errors = 0;
        for (const engine::log::Line& line : capture->lines())
            errors += line.error;
        if (c.logLine)
        {
            EXPECT_TRUE(logged(*c.logLine)) << logText();
        }
        else
            EXPECT_EQ(errors, 0) << logText();
    }
}

TEST_F(BrokenGame, TheBackKeyClosesThePhotoPageAndThenLeavesThePhotoRoomWithOneCharacter)
{
    start();
    // The photo page hides her while it shows; the back key closes it first, and leaving the photo
    // room then must not carry her over.
    EXPECT_EQ(play(kToMain + R"(
press PhotoRoomButton
wait 5s
press PhotoButton
wait 1.5s
expect PhotoBG.active == true
expect ravlo.activeSelf == false
key escape
wait 1f
expect PhotoBG.activeSelf == false
expect scene.name == Main
expect roomPhoto.active == true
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
expect picture Ravlo/Velkinor_*.jpg count == 1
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

struct LyingCamera
{
    const char* label;
    void (*lie)(fake_v4l2::Driver&);
    const char* logLine;
};

TEST_F(BrokenGame, ACameraThatLiesOrVanishesStopsAndThePlaceholderShows)
{
    // The real camera over a fake driver; its live picture shows first where the lie comes late.
    const LyingCamera cases[] = {
        {"a 65535x65535 frame", [](fake_v4l2::Driver& d) { d.width = d.height = 65535; },
         "reports a 65535x65535 frame"},
        {"a huge line pitch", [](fake_v4l2::Driver& d) { d.pitch = 0xFFFFFFF0u; }, "reports a line pitch"},
        {"a bad buffer index after 20 frames",
         [](fake_v4l2::Driver& d)
         {
             d.lieAt = 20;
             d.badIndex = 7;
         },
         "the device returned buffer 7 of 4"},
        {"a device gone after 20 frames", [](fake_v4l2::Driver& d) { d.vanishAfter = 20; },
         "capture stopped: No such device"},
    };
    for (const LyingCamera& c : cases)
    {
        SCOPED_TRACE(c.label);
        restart();
        fake_v4l2::Driver driver;
        c.lie(driver);
        start(
            [&](engine::World& world)
            {
                world.setService<engine::CameraDevice>(
                    engine::createV4l2Camera(std::make_shared<fake_v4l2::Device>(driver)));
            });
        EXPECT_EQ(play("permission grant\n" + kToMain + R"(
press PhotoRoomButton
wait 4s
expect roomPhoto.active == true
wait until log contains ")" +
                       c.logLine + R"(" 5s
wait 2f
expect CamPhoto.SurfaceRenderer.picture != webcam
expect CamPhoto.WebCamPhotoCamera.webCamTexture.playing == false
press PhotoButton
wait 1.5s
expect PhotoBG.active == true
press PhotoBG/4
wait 1f
key escape
wait 3s
expect scene.name == Main
)" + kDressRight),
                  "")
            << logText();
        EXPECT_EQ(capture->count(c.logLine), 1) << logText();
    }
}

TEST_F(BrokenGame, AFailedPushCheckIsLoggedAndTheGameGoesOn)
{
    start(
        [](engine::World& world)
        {
            auto* push = dynamic_cast<engine::HeadlessPush*>(world.service<engine::PushClient>());
            ASSERT_NE(push, nullptr);
            push->setCheckStatus(2, "MissingDependency");
        });
    EXPECT_EQ(play(kToMain + kDressLeft), "") << logText();
    EXPECT_TRUE(logged("Could not resolve all push-messaging dependencies: MissingDependency")) << logText();
}

struct BadItemList
{
    const char* label;
    const char* text;
    const char* logLine;
};

TEST_F(BrokenGame, EachMalformedItemListLeavesThatBoxEmptyAndTheOtherDressing)
{
    const BadItemList cases[] = {
        {"not well-formed", "<Items><Item><id>1</id><name>r_top_stripes</name>", "is not well-formed XML"},
        {"no id", "<Items><Item><name>a</name><type>t</type><group>ust</group></Item></Items>",
         "item 1 lacks one of id, name, type, group"},
        {"no name", "<Items><Item><id>1</id><type>t</type><group>ust</group></Item></Items>",
         "item 1 lacks one of id, name, type, group"},
        {"no type", "<Items><Item><id>1</id><name>a</name><group>ust</group></Item></Items>",
         "item 1 lacks one of id, name, type, group"},
        {"no group", "<Items><Item><id>1</id><name>a</name><type>t</type></Item></Items>",
         "item 1 lacks one of id, name, type, group"},
        {"an id that is no integer",
         "<Items><Item><id>one</id><name>a</name><type>t</type><group>ust</group></Item></Items>",
         "id 'one' is not an integer"},
        {"ids out of order",
         "<Items><Item><id>2</id><name>r_top_dots</name><type>t</type><group>ust</group></Item></Items>",
         "item 1 has id 2"},
        {"empty", "", "is not well-formed XML"},
    };
    for (const BadItemList& c : cases)
    {
        SCOPED_TRACE(c.label);
        restart();
        breakData("ravloLeft.xml", c.text);
        start();
        EXPECT_EQ(play(kToMain + R"(
expect ravlo.BoxAnimLeft.itemList.count == 0
expect ravlo.BoxAnimLeft.ready == false
expect Content.childCount == 0
press PanelOther/2
wait 1.5s
)" + kDressRight),
                  "")
            << logText();
        EXPECT_TRUE(logged(c.logLine)) << logText();
        EXPECT_TRUE(logged("BoxAnimLeft stays closed")) << logText();
    }
}

TEST_F(BrokenGame, ABadPreferenceFileReadsAsEmptyAndTheNextChoiceReplacesIt)
{
    const std::pair<const char*, const char*> cases[] = {
        {"garbage", "\x01\x02garbage{{"},           {"empty", ""},
        {"truncated", "{\"Player\": 1, \"musicSt"}, {"not an object", "[1, 2, 3]"},
        {"not integers", "{\"Player\": \"one\"}"},
    };
    for (const auto& [label, text] : cases)
    {
        SCOPED_TRACE(label);
        restart();
        std::ofstream(home / "ravlo" / "preferences.json", std::ios::binary) << text;
        start();
        EXPECT_EQ(play(kToMain + "expect pref.Player == 0\nexpect pref.musicState == null\n" + kDressLeft),
                  "")
            << logText();
        EXPECT_TRUE(logged("is not readable; starting with no preferences")) << logText();
        app.reset();
        engine::log::Capture reread;
        engine::FilePreferenceStore store(home / "ravlo" / "preferences.json");
        EXPECT_TRUE(reread.lines().empty());
        EXPECT_EQ(store.getInt("Player", -1), 0);
    }
}

TEST(PreferenceWriter, KilledAThousandTimesMidWriteLeavesTheOldOrTheNewValueNeverNeither)
{
    std::string pattern = (fs::temp_directory_path() / "ravlo-kills-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    const fs::path file = folder / "preferences.json";
    engine::FilePreferenceStore(file).setInt("Player", 0);

    // How long one write takes here, so the kills can be spread over the writes themselves.
    auto begin = std::chrono::steady_clock::now();
    {
        engine::FilePreferenceStore store(file);
        for (int i = 1; i <= 50; ++i)
            store.setInt("musicState", i);
    }
    const auto writeMicros = std::max<long>(
        1, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin)
                   .count() /
               50);

    std::mt19937 random(20240607u);
    int sawNew = 0;
    for (int round = 0; round < 1000; ++round)
    {
        const int before = engine::FilePreferenceStore(file).getInt("Player", -1);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            ::close(ready[0]);
            engine::FilePreferenceStore store(file);
            const char go = 1;
            if (::write(ready[1], &go, 1) != 1)
                ::_exit(1);
            for (int value = before + 1;; ++value)
                store.setInt("Player", value);
        }
        ::close(ready[1]);
        char go = 0;
        ASSERT_EQ(::read(ready[0], &go, 1), 1);
        ::close(ready[0]);
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<long>(0, 3 * writeMicros)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        engine::log::Capture capture;
        engine::FilePreferenceStore after(file);
        ASSERT_TRUE(capture.lines().empty()) << "round " << round << ": " << capture.lines()[0].text;
        ASSERT_TRUE(after.hasKey("Player")) << "round " << round;
        ASSERT_GE(after.getInt("Player", -1), before) << "round " << round;
        sawNew += after.getInt("Player", -1) > before;
    }
    std::printf("[ figures  ] 1000 kills, one write %ld us; %d rounds left a newer value\n", writeMicros,
                sawNew);
    EXPECT_GT(sawNew, 0);
    engine::FilePreferenceStore reopened(file);
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"preferences.json"}) << "temporaries of dead writers go";
    fs::remove_all(folder);
}

/// Album writes fail: the page shows the picture greyed under the crossed camera with the soft "oh-oh"
/// instead of the child's delight, nothing half-written is left, the game goes on.
const std::string kPhotoNotSaved = kToMain + R"(
press TakePhotoButton
wait 1.5s
expect PhotoBG.active == true
expect log contains "the photo was not saved to the gallery: DENIED"
expect TakePhotoButton.TakePhoto.photoKept == false
expect PhotoBG/5.active == true
expect PhotoBG/2.Image.color.r ~= 0.5
expect sound photo_oh_no count == 1
expect sound ravlo_photo not played
expect picture Ravlo/*.jpg count == 0
press PhotoBG/4
wait 1f
expect PhotoBG.activeSelf == false
wait 1s
)" + kDressLeft;

TEST_F(BrokenGame, WithoutAHomeFolderNothingGoesToSharedFoldersOrPlantedLinks)
{
    // Another user planted the folders a run without a home folder once used, as links to theirs.
    const fs::path tmp = root / "tmp";
    const fs::path theirs = root / "theirs";
    fs::create_directories(tmp);
    fs::create_directories(theirs);
    fs::create_directory_symlink(theirs, tmp / "ravlo");
    fs::create_directory_symlink(theirs, tmp / "ravlo-cache");
    ScopedEnv noHome("HOME", nullptr), noData("XDG_DATA_HOME", nullptr), noCache("XDG_CACHE_HOME", nullptr),
        noPictures("XDG_PICTURES_DIR", nullptr), noConfig("XDG_CONFIG_HOME", nullptr);
    ScopedEnv ownTmp("TMPDIR", tmp.c_str());
    withoutHome = true;
    start();
    EXPECT_EQ(play(kToMain + R"(
press TakePhotoButton
wait 1.5s
expect PhotoBG.active == true
expect log not contains "DENIED"
press PhotoBG/4
wait 1f
wait 1s
)" + kDressLeft),
              "")
        << logText();
    EXPECT_TRUE(fs::is_empty(theirs));
    std::vector<fs::path> photos;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tmp))
        if (entry.path().extension() == ".jpg")
            photos.push_back(entry.path());
    ASSERT_EQ(photos.size(), 1u) << logText();
    const fs::path own = photos[0].parent_path().parent_path().parent_path();
    EXPECT_EQ(own.parent_path(), tmp);
    EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all) << own;
    EXPECT_TRUE(logged("No home folder (HOME is not set): this run keeps its files in " + own.string()))
        << logText();
}

TEST_F(BrokenGame, AReadOnlyAlbumSavesNoPhotoAndTheGameGoesOn)
{
    // Root may write anywhere: a regular file where the album folder belongs stops every write.
    const fs::path album = pictures / "Ravlo";
    fs::create_directories(pictures);
    if (::geteuid() == 0)
        std::ofstream(album) << "not a folder";
    else
    {
        fs::create_directories(album);
        fs::permissions(album, fs::perms::owner_read | fs::perms::owner_exec);
    }
    start();
    EXPECT_EQ(play(kPhotoNotSaved), "") << logText();
    EXPECT_TRUE(logged("Cannot save the photo")) << logText();
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(pictures))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"Ravlo"});

    // The parent frees the album: the next photo tries again, is kept and shows as kept.
    fs::remove(album);
    EXPECT_EQ(play(R"(
press TakePhotoButton
wait 1.5s
expect PhotoBG.active == true
expect TakePhotoButton.TakePhoto.photoKept == true
expect PhotoBG/5.active == false
expect PhotoBG/2.Image.color.r == 1
expect sound photo_oh_no count == 1
expect sound ravlo_photo played
expect picture Ravlo/*.jpg count == 1
)"),
              "")
        << logText();
}

TEST_F(BrokenGame, AFullDiskSavesNoPartialPhotoAndTheGameGoesOn)
{
    // The game runs as its own program with a file size limit far below a photo's size (and above the
    // preference file's), the way a full disk refuses the rest of a file.
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "ravlo";
    ASSERT_TRUE(fs::exists(program)) << program;
    mirror(kSource / "data", root / "data", "");
    fs::create_directory_symlink(kSource / "scenes", root / "scenes");
    const fs::path script = root / "disk-full.txt";
    std::ofstream(script) << kPhotoNotSaved << "expect log contains \"Cannot save the photo\"\n";
    const fs::path out = root / "out";

    int output[2];
    ASSERT_EQ(pipe(output), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        ::dup2(output[1], 1);
        ::dup2(output[1], 2);
        ::close(output[0]);
        const rlimit limit{8192, 8192};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_IGN);
        ::execl(program.c_str(), program.c_str(), "--script", script.c_str(), "--out", out.c_str(),
                "--content", root.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(output[1]);
    std::string printed;
    char buffer[4096];
    for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, static_cast<size_t>(n));
    ::close(output[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << printed;
    EXPECT_EQ(WEXITSTATUS(status), 0) << printed;
    EXPECT_NE(printed.find("Cannot save the photo"), std::string::npos) << printed;
    EXPECT_NE(printed.find("File too large"), std::string::npos) << printed;
    const fs::path album = out / "scenario-user-data" / "Pictures" / "Ravlo";
    std::vector<std::string> left;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(album, ec))
        left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();
}

TEST_F(BrokenGame, AThousandPhotosAtTwentyASecondAreDistinctCompleteFiles)
{
    start();
    ASSERT_EQ(play("clock set 2024-05-06 14:30:00\n" + kToMain), "") << logText();
    engine::World& world = app->world();
    engine::Screenshot* screenshot = engine::Screenshot::of(world);
    ASSERT_NE(screenshot, nullptr);
    int saved = 0;
    int denied = 0;
    engine::ScreenshotSubscription counting = screenshot->onScreenshotSaved(
        [&](const std::string& path) { ++(path == "DENIED" ? denied : saved); });
    for (int photo = 0; photo < 1000; ++photo)
    {
        screenshot->requestSave({"Velkinor", "Ravlo", "jpg"});
        for (int frame = 0; frame < 3; ++frame)
            app->frame(1.0f / engine::kScenarioFps);
    }
    EXPECT_EQ(saved, 1000);
    EXPECT_EQ(denied, 0);

    std::set<std::string> names;
    int width = 0;
    int height = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(pictures / "Ravlo"))
    {
        names.insert(entry.path().filename().string());
        SDL_Surface* picture = IMG_Load(entry.path().c_str());
        ASSERT_NE(picture, nullptr) << entry.path() << ": " << IMG_GetError();
        if (width == 0)
        {
            width = picture->w;
            height = picture->h;
        }
        EXPECT_EQ(picture->w, width) << entry.path();
        EXPECT_EQ(picture->h, height) << entry.path();
        SDL_FreeSurface(picture);
    }
    EXPECT_EQ(names.size(), 1000u);
    // The photos of one second share a name: the first has it, the others get "_2", "_3", ... in turn.
    std::map<std::string, std::set<int>> suffixesByStem;
    for (const std::string& name : names)
    {
        const std::string stem = name.substr(0, std::string("Velkinor_hh-mm-ss_dd-MM-yy").size());
        const std::string rest = name.substr(stem.size());
        suffixesByStem[stem].insert(rest == ".jpg" ? 1 : std::atoi(rest.c_str() + 1));
    }
    for (const auto& [stem, suffixes] : suffixesByStem)
    {
        EXPECT_EQ(*suffixes.begin(), 1) << stem;
        EXPECT_EQ(*suffixes.rbegin(), static_cast<int>(suffixes.size())) << stem;
        EXPECT_LE(suffixes.size(), 21u) << stem;
    }
    EXPECT_GE(suffixesByStem.size(), 50u);
    EXPECT_GT(width, 0);
    EXPECT_EQ(play("wait 3s\nexpect scene.name == Main\n"), "") << logText();
}

/// A process number no process has: a child's, after it ended.
pid_t deadProcess()
{
    const pid_t child = fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

struct DurableWriter
{
    const char* label;
    /// Folder below the test's root where the writer keeps its file, the file, and its temporaries' lead.
    const char* folder;
    const char* file;
    const char* lead;
    /// Opens the writer as the game does at start, over the test's root.
    std::function<void(const fs::path&)> start;
};

TEST(StaleTemporaries, EveryDurableWriterRemovesWhatDeadWritersLeft)
{
    const DurableWriter writers[] = {
        {"preferences", "", "preferences.json", "",
         [](const fs::path& root) { engine::FilePreferenceStore store(root / "preferences.json"); }},
        {"window settings", "", "window.json", "",
         [](const fs::path& root) { engine::loadWindowSettings(root / "window.json"); }},
        {"photos (on the first save into the album)", "Ravlo", "Velkinor_02-30-00_06-05-24.jpg", ".",
         [](const fs::path& root)
         {
             engine::Image photo;
             photo.width = photo.height = 2;
             photo.rgba.assign(16, 255);
             const std::tm when{};
             engine::createFolderGallery(root, engine::createSdlImageCodec())
                 ->save(photo, {"Velkinor", "Ravlo", "jpeg"}, when);
         }},
        {"kept pictures", "pictures", "0123456789abcdef-16x16.pixels", "",
         [](const fs::path& root) { engine::RasterCache cache(root / "pictures", "rasteriser 1"); }},
    };
    const pid_t dead = deadProcess();
    for (const DurableWriter& w : writers)
    {
        SCOPED_TRACE(w.label);
        std::string pattern = (fs::temp_directory_path() / "ravlo-temporaries-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        const fs::path root = pattern;
        const fs::path folder = root / w.folder;
        fs::create_directories(folder);
        auto temporary = [&](pid_t pid)
        { return folder / (std::string(w.lead) + w.file + ".tmp-" + std::to_string(pid)); };
        for (pid_t pid : {dead, ::getppid(), 1})
            std::ofstream(temporary(pid)) << "half a file";
        fs::last_write_time(temporary(1), fs::file_time_type::clock::now() - std::chrono::hours(2));
        std::ofstream(folder / w.file) << "{}";
        w.start(root);
        EXPECT_FALSE(fs::exists(temporary(dead))) << "its writer is gone";
        EXPECT_FALSE(fs::exists(temporary(1))) << "two hours old";
        EXPECT_TRUE(fs::exists(temporary(::getppid()))) << "a live writer's, fresh";
        EXPECT_TRUE(fs::exists(folder / w.file));
        fs::remove_all(root);
    }
}

struct Reader
{
    const char* label;
    /// The file it reads, below the test's content root.
    const char* file;
    /// What it reads beyond which it refuses, in bytes.
    std::uintmax_t limit;
    /// Reads the file as the game does (content root and user folder set to the test's root); whether
    /// it used what it read.
    std::function<bool(const fs::path& root)> read;
};

/// Places a FIFO, a link to /dev/zero or a sparse file one byte over the limit at `file`.
struct SpecialFile
{
    const char* label;
    void (*make)(const fs::path& file, std::uintmax_t limit);
    /// The problem every reader names (a link out of data/ is refused before it is opened).
    const char* problem;
    const char* problemInData;
};

TEST(HostileFiles, EveryReaderRefusesSpecialAndHugeFilesAtOnce)
{
    const Reader readers[] = {
        {"preferences", "home/preferences.json", 64u << 10,
         [](const fs::path& root)
         { return engine::FilePreferenceStore(root / "home" / "preferences.json").hasKey("x"); }},
        {"window settings", "home/window.json", 4u << 10,
         [](const fs::path& root)
         { return engine::loadWindowSettings(root / "home" / "window.json").has_value(); }},
        {"build order", "scenes/build.json", engine::kMaxBuildOrderBytes,
         [](const fs::path& root) { return !engine::readBuildOrder(root / "scenes").empty(); }},
        {"scene", "scenes/S.json", engine::kMaxSceneFileBytes,
         [](const fs::path& root)
         {
             engine::World world;
             return engine::loadSceneFile(world, root / "scenes", "S");
         }},
        {"item list", "data/list.xml", engine::kMaxTextResourceBytes,
         [](const fs::path&) { return engine::loadTextResource("list").has_value(); }},
        {"animation clip", "data/anim/clip.json", 1u << 20,
         [](const fs::path&) { return engine::loadAnimationClip("clip") != nullptr; }},
        {"sprite", "data/sprites/picture.svg", engine::kMaxSpriteFileBytes,
         [](const fs::path&) { return engine::loadSprite("picture") != nullptr; }},
        {"sound", "data/sounds/voice.ogg", engine::kMaxSoundFileBytes,
         [](const fs::path&) { return engine::createHeadlessAudio()->load("voice") != nullptr; }},
    };
    const SpecialFile specials[] = {
        {"a FIFO", [](const fs::path& file, std::uintmax_t) { ::mkfifo(file.c_str(), 0600); },
         "not a regular file", "not a regular file"},
        {"a link to /dev/zero",
         [](const fs::path& file, std::uintmax_t) { fs::create_symlink("/dev/zero", file); },
         "not a regular file", "leads outside the data folder"},
        {"a file over the limit",
         [](const fs::path& file, std::uintmax_t limit)
         {
             std::ofstream(file) << "{";
             fs::resize_file(file, limit + 1);
         },
         "larger than", "larger than"},
    };
    engine::log::setEcho(false);
    for (const Reader& reader : readers)
        for (const SpecialFile& special : specials)
        {
            SCOPED_TRACE(std::string(reader.label) + ", " + special.label);
            std::string pattern = (fs::temp_directory_path() / "ravlo-hostile-XXXXXX").string();
            ASSERT_NE(mkdtemp(pattern.data()), nullptr);
            const fs::path root = pattern;
            for (const char* folder : {"home", "scenes", "data/anim", "data/sprites", "data/sounds"})
                fs::create_directories(root / folder);
            special.make(root / reader.file, reader.limit);
            engine::setContentRoot(root);
            engine::clearAnimationCache();
            engine::log::Capture capture;
            EXPECT_FALSE(reader.read(root)) << "a FIFO would hold the reader for ever";
            const bool inData = std::string(reader.file).starts_with("data/");
            EXPECT_TRUE(capture.contains(inData ? special.problemInData : special.problem))
                << (capture.lines().empty() ? "no line" : capture.lines().back().text);
            fs::remove_all(root);
        }
    engine::setContentRoot(kSource);
    engine::clearAnimationCache();
    engine::log::setEcho(true);
}

} // namespace
