// Scenario scripts: the parser's verdicts, and scripted runs against a small fixture stage: expectations
// holding and failing with their actual values, waits, touches reaching the input, device controls,
// calls and dumps.
#include "app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/headless/HeadlessAudio.h"
#include "engine/headless/HeadlessPermissions.h"
#include "engine/headless/MemoryPreferenceStore.h"
#include "engine/headless/ScriptedClock.h"
#include "engine/platform/linux/UserFolders.h"
#include "engine/reflect/SceneLoader.h"
#include "engine/render/Camera.h"
#include "engine/services/Audio.h"
#include "engine/services/Clock.h"
#include "engine/services/Permissions.h"
#include "engine/services/Preferences.h"
#include "scenario/ScenarioRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

using namespace engine;
namespace fs = std::filesystem;

namespace
{

const char* phaseName(TouchPhase phase)
{
    switch (phase)
    {
    case TouchPhase::Began:
        return "Began";
    case TouchPhase::Moved:
        return "Moved";
    case TouchPhase::Stationary:
        return "Stationary";
    case TouchPhase::Ended:
        return "Ended";
    case TouchPhase::Cancelled:
        return "Cancelled";
    }
    return "?";
}

/// Records the first touch of every frame, becomes ready after a while, counts calls.
class StageProbe : public Component
{
  public:
    float readyAfter = 0;
    bool ready = false;
    std::vector<Vec3> spots;
    std::vector<std::string> phases;
    Vec2 touchAt;
    int prefAtAwake = -1;
    int calls = 0;
    std::string label;

    void awake() override { prefAtAwake = world().service<PreferenceStore>()->getInt("Player", -1); }
    void update() override
    {
        ready = world().sceneTime() >= readyAfter;
        if (world().input().touchCount() > 0)
        {
            const Touch& touch = world().input().touch(0);
            phases.push_back(std::to_string(touch.fingerId) + ":" + phaseName(touch.phase));
            touchAt = touch.position;
        }
    }
    void bump(int by) { calls += by; }
    void rename(const std::string& name) { label = name; }
    void ping()
    {
        AudioDevice& audio = *world().service<AudioDevice>();
        audio.playOneShot(audio.newSource(), audio.load("pop"), 0.5f);
    }

    static void describe(TypeBuilder<StageProbe>& type)
    {
        type.field("readyAfter", &StageProbe::readyAfter)
            .field("ready", &StageProbe::ready)
            .field("spots", &StageProbe::spots)
            .field("phases", &StageProbe::phases)
            .field("touchAt", &StageProbe::touchAt)
            .field("prefAtAwake", &StageProbe::prefAtAwake)
            .field("calls", &StageProbe::calls)
            .field("label", &StageProbe::label)
            .operation("bump", &StageProbe::bump)
            .operation("rename", &StageProbe::rename)
            .operation("ping", &StageProbe::ping);
    }
};

const fs::path kScenes = fs::path(RAVLO_SOURCE_DIR) / "tests" / "fixtures" / "scenes";

/// A headless world on the Stage scene, driven like the program drives it.
struct Stage
{
    World world;
    fs::path out;
    ScenarioHost host;
    std::vector<std::string> reported;

    Stage()
    {
        registerComponent<StageProbe>("StageProbe");
        out = fs::temp_directory_path() / ("ravlo_scenario_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(out);
        world.setScreen({1280, 720});
        world.setService<AudioDevice>(createHeadlessAudio());
        world.setService<PreferenceStore>(std::make_unique<MemoryPreferenceStore>());
        world.setService<Permissions>(std::make_unique<HeadlessPermissions>());
        world.setService<Clock>(std::make_unique<ScriptedClock>(world.clock()));
        world.setBuildOrder({"Stage"});
        world.setSceneBuilder(sceneBuilderFor(kScenes));
        host.world = &world;
        host.outDir = out;
        host.start = [this] { world.loadSceneNow("Stage"); };
        host.step = [this] { world.step(1.0f / kScenarioFps); };
        host.report = [this](const std::string& line) { reported.push_back(line); };
    }
    ~Stage() { fs::remove_all(out); }

    ScenarioResult run(const std::string& script)
    {
        return runScenario(parseScenario(script, "t.txt"), host);
    }
    StageProbe& probe() { return *world.find("pad")->getComponent<StageProbe>(); }
};

} // namespace

TEST(Scenario, ParserReadsEveryVerb)
{
    Scenario scenario = parseScenario(R"(# a comment

wait 2.5s
wait 30f
wait until pad.StageProbe.ready == true 3s
wait until log contains "hello world"
touch down 1 10 20
touch move 1 @pad 0.5s
touch up 1
tap 5 6
hold @"Big Box" 1s
drag 0 0 100 100 0.25s
press pad/0
pref set Player 1
expect "Main Camera".position.x ~= 0 0.5
expect sound 15 played
expect sound pop count >= 2
expect file Ravlo/*.jpg count == 1
expect log not contains "ELSE"
dump state.json
screenshot shots/a.png
call pad.StageProbe.rename "two words"
call #StageProbe.bump 3
permission deny
camera frames cam_frames
camera rotation 90
clock set 2024-05-06 07:08:09
seed 42
startup-screen on
gallery refuse
window 1440x1080
)",
                                      "s.txt");
    using Verb = ScenarioCommand::Verb;
    std::vector<Verb> verbs;
    for (const auto& command : scenario.commands)
        verbs.push_back(command.verb);
    EXPECT_EQ(verbs,
              (std::vector<Verb>{
                  Verb::Wait,      Verb::Wait,          Verb::WaitUntil, Verb::WaitUntil,  Verb::TouchDown,
                  Verb::TouchMove, Verb::TouchUp,       Verb::Tap,       Verb::Hold,       Verb::Drag,
                  Verb::Press,     Verb::PrefSet,       Verb::Expect,    Verb::Expect,     Verb::Expect,
                  Verb::Expect,    Verb::Expect,        Verb::Dump,      Verb::Screenshot, Verb::Call,
                  Verb::Call,      Verb::Permission,    Verb::Camera,    Verb::Camera,     Verb::Clock,
                  Verb::Seed,      Verb::StartupScreen, Verb::Gallery,   Verb::Window}));
    const auto& c = scenario.commands;
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[0].frames, 150);
    EXPECT_EQ(c[1].frames, 30);
    EXPECT_EQ(c[2].frames, 180);
    EXPECT_EQ(c[3].frames, 600);
    EXPECT_EQ(c[3].condition.subject, "hello world");
    EXPECT_EQ(c[5].to.path, "pad");
    EXPECT_EQ(c[5].frames, 30);
    EXPECT_EQ(c[8].to.path, "\"Big Box\"");
    EXPECT_DOUBLE_EQ(c[12].condition.tolerance, 0.5);
    EXPECT_TRUE(c[14].condition.count);
    EXPECT_EQ(c[19].args, (std::vector<std::string>{"pad.StageProbe.rename", "\"two words\""}));
    EXPECT_EQ(c[28].args, (std::vector<std::string>{"1440", "1080"}));
    EXPECT_TRUE(c[11].isSetup());
    EXPECT_FALSE(c[12].isSetup());
    EXPECT_TRUE(c[27].isSetup());
    EXPECT_FALSE(c[28].isSetup());
}

TEST(Scenario, ParserEndsALineAtACommentWordButNotAtATypePathOrInQuotes)
{
    Scenario scenario = parseScenario("wait 2.5s    # 150 frames\n"
                                      "press #StageProbe #\n"
                                      "expect log contains \"a # b\" # quoted\n",
                                      "c.txt");
    const auto& c = scenario.commands;
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].text, "wait 2.5s");
    EXPECT_EQ(c[0].frames, 150);
    EXPECT_EQ(c[1].to.path, "#StageProbe");
    EXPECT_EQ(c[2].condition.subject, "a # b");
}

TEST(Scenario, ParserNamesTheBadLine)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"jump 3", "unknown verb 'jump'"},
        {"window 1440", "WIDTHxHEIGHT"},
        {"window 0x1080", "from 1 to 8192"},
        {"window 1440x99999", "from 1 to 8192"},
        {"wait", "expected a time"},
        {"wait soon", "2.5s or 30f"},
        {"wait until pad.x == 1 soon", "timeout"},
        {"touch down one 1 2", "finger id"},
        {"touch twist 1 1 2", "down, touch move or touch up"},
        {"tap 1", "expected Y"},
        {"tap @pad.position", "object path"},
        {"expect pad == 1", "PATH.FIELD"},
        {"expect pad.x is 1", "expected ==, !=, <"},
        {"expect pad.x == [1, 2", "bracket is not closed"},
        {"expect pad.x == \"open", "quote is not closed"},
        {"expect pad.x == [1,,2]", "not a valid list"},
        {"expect pad.x[a] == 1", "index"},
        {"expect sound 3 heard", "played"},
        {"expect file a/*.jpg count ~= 1", "after count"},
        {"expect pad.x == 1 extra", "unexpected 'extra'"},
        {"pref set Player one", "whole numbers"},
        {"dump ../up.json", "inside the output folder"},
        {"dump /tmp/x.json", "inside the output folder"},
        {"call pad.rename", "PATH.Component.operation"},
        {"permission maybe", "permission grant"},
        {"camera blink", "camera none"},
        {"clock set tomorrow noon", "YYYY-MM-DD"},
        {"seed -1", "seed"},
        {"startup-screen maybe", "on|off"},
    };
    for (const auto& [line, message] : cases)
    {
        SCOPED_TRACE(line);
        try
        {
            parseScenario("# first\nwait 1f\n" + line + "\n", "bad.txt");
            ADD_FAILURE() << "parsed";
        }
        catch (const ScenarioSyntaxError& error)
        {
            std::string text = error.what();
            EXPECT_EQ(text.rfind("bad.txt:3: " + line, 0), 0u) << text;
            EXPECT_NE(text.find(message), std::string::npos) << text;
        }
    }
}

TEST(Scenario, ExpectationsHoldOrFailWithTheirActualValues)
{
    Stage stage;
    ScenarioResult result = stage.run(R"(
expect scene.name == Stage
expect pad.position == [2, 1, 0]
expect pad.position.y ~= 1.004 0.01
expect "Big Box".position.x < -1
expect pad.childCount == 2
expect pad/1.exists == true
expect pad/1.active == false
expect hidden.exists == true
expect nothing.exists == false
expect pad.StageProbe.spots[1].y == 5
expect pad.StageProbe.spots.count == 2
expect #StageProbe.readyAfter == 0.5
expect #StageProbe.StageProbe.enabled == true
expect pref.Player == null
expect game.time == 0
wait 6f
expect game.time ~= 0.1
expect scene.time > 0.05
expect pad.name == padd
expect pad/1.scale.x == 3
expect nothing.position.x == 0
expect pad.StageProbe.spots[5].x == 1
expect pad.Nope.x == 1
expect pad.StageProbe.label == ""
)");
    ASSERT_EQ(result.failures.size(), 5u) << ::testing::PrintToString(result.failures);
    EXPECT_EQ(result.failures[0], "t.txt:20: expect pad.name == padd: actual: \"pad\"");
    EXPECT_NE(result.failures[1].find("t.txt:21:"), std::string::npos);
    EXPECT_NE(result.failures[1].find("is inactive"), std::string::npos);
    EXPECT_NE(result.failures[2].find("no active 'nothing'"), std::string::npos);
    EXPECT_NE(result.failures[3].find("no entry [5]"), std::string::npos);
    EXPECT_NE(result.failures[4].find("no field or component 'Nope'"), std::string::npos);
    EXPECT_EQ(stage.reported, result.failures);
}

TEST(Scenario, WaitUntilStepsFramesAndTimesOut)
{
    Stage stage;
    ScenarioResult passed = stage.run("wait until pad.StageProbe.ready == true 2s\nexpect game.time < 0.6\n");
    EXPECT_TRUE(passed.passed()) << ::testing::PrintToString(passed.failures);
    EXPECT_NEAR(stage.world.time(), 0.5, 0.02);

    Stage slow;
    ScenarioResult timedOut =
        slow.run("wait until pad.StageProbe.ready == true 10f\nexpect game.time == 99\n");
    ASSERT_EQ(timedOut.failures.size(), 1u);
    EXPECT_NE(timedOut.failures[0].find("t.txt:1:"), std::string::npos);
    EXPECT_NE(timedOut.failures[0].find("after 10 frames; actual: false"), std::string::npos);
    EXPECT_EQ(slow.world.frameCount(), 10);
}

TEST(Scenario, TouchesReachTheInputWithTheirPhasesInEnginePixels)
{
    Stage stage;
    ScenarioResult result = stage.run(R"(
touch down 3 100 20
wait 1f
touch move 3 160 20 3f
touch up 3
wait 2f
tap 640 360
wait 1f
)");
    ASSERT_TRUE(result.passed()) << ::testing::PrintToString(result.failures);
    EXPECT_EQ(stage.probe().phases, (std::vector<std::string>{"3:Began", "3:Moved", "3:Moved", "3:Moved",
                                                              "3:Ended", "0:Began", "0:Ended"}));

    Stage pointed;
    ASSERT_TRUE(pointed
                    .run("touch down 2 100 20\nwait 1f\nexpect pad.StageProbe.touchAt == [100, 700]\n"
                         "touch up 2\nwait 1f\ntouch down 4 @pad\nwait 1f\n")
                    .passed())
        << ::testing::PrintToString(pointed.reported);
    Vec3 padOnScreen = Camera::main(pointed.world)->worldToScreenPoint({2, 1, 0});
    EXPECT_NEAR(pointed.probe().touchAt.x, padOnScreen.x, 1e-3);
    EXPECT_NEAR(pointed.probe().touchAt.y, padOnScreen.y, 1e-3);

    Stage lost;
    ScenarioResult missing = lost.run("press ghost\nexpect game.frame == 99\n");
    ASSERT_EQ(missing.failures.size(), 1u);
    EXPECT_NE(missing.failures[0].find("no active 'ghost'"), std::string::npos);
}

TEST(Scenario, SetupLinesActBeforeTheSceneAndDeviceControlsReachTheServices)
{
    Stage stage;
    ScenarioResult result = stage.run(R"(
pref set Player 1
permission granted
startup-screen on
clock set 2024-05-06 07:08:09
expect pad.StageProbe.prefAtAwake == 1
expect pref.Player == 1
call pad.StageProbe.bump 2
call #StageProbe.bump 3
call pad.StageProbe.rename "two words"
call pad.StageProbe.ping
expect pad.StageProbe.calls == 5
expect pad.StageProbe.label == "two words"
expect sound pop played
expect sound pop count == 1
expect sound shutter not played
)");
    EXPECT_TRUE(result.passed()) << ::testing::PrintToString(result.failures);
    EXPECT_TRUE(stage.world.service<Permissions>()->granted("android.permission.CAMERA"));
    EXPECT_TRUE(stage.world.startupScreenShowing());
    EXPECT_EQ(stage.world.service<Clock>()->localTime().tm_hour, 7);

    Stage bad;
    ScenarioResult wrong = bad.run("call pad.StageProbe.bump lots\nexpect game.frame == 99\n");
    ASSERT_EQ(wrong.failures.size(), 1u);
    EXPECT_NE(wrong.failures[0].find("takes another argument"), std::string::npos);
}

TEST(Scenario, DumpsHoldEveryObjectAndTheLog)
{
    Stage stage;
    log::info("before the dump");
    ASSERT_TRUE(
        stage.run("wait 2f\ndump out/state.json\nexpect log contains \"before the dump\"\n").passed());
    std::ifstream in(stage.out / "out" / "state.json");
    nlohmann::json dump = nlohmann::json::parse(in);
    EXPECT_EQ(dump["scene"]["name"], "Stage");
    EXPECT_EQ(dump["game"]["frame"], 2);
    std::vector<std::string> paths;
    for (const auto& object : dump["objects"])
        paths.push_back(object["path"]);
    EXPECT_EQ(paths, (std::vector<std::string>{"Main Camera", "pad", "pad/shown", "pad/hidden", "Big Box"}));
    const auto& hidden = dump["objects"][3];
    EXPECT_EQ(hidden["activeSelf"], false);
    EXPECT_EQ(hidden["scale"], nlohmann::json({3, 3, 3}));
    const auto& pad = dump["objects"][1];
    EXPECT_EQ(pad["components"][0]["type"], "StageProbe");
    EXPECT_EQ(pad["components"][0]["fields"]["readyAfter"], 0.5);
    bool logged = false;
    for (const auto& line : dump["log"])
        logged = logged || line["text"] == "before the dump";
    EXPECT_TRUE(logged);
}

TEST(Scenario, FileChecksLookInTheUserDataFolderAndPictureChecksInThePicturesFolder)
{
    fs::path home = fs::temp_directory_path() / ("ravlo_scenario_home_" + std::to_string(::getpid()));
    fs::remove_all(home);
    const char* previous = std::getenv("XDG_DATA_HOME");
    std::string saved = previous ? previous : "";
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    fs::create_directories(home / "ravlo" / "Ravlo");
    std::ofstream(home / "ravlo" / "Ravlo" / "Velkinor_1.jpg") << "x";
    std::ofstream(home / "ravlo" / "Ravlo" / "notes.txt") << "x";

    fs::create_directories(home / "Pictures" / "Ravlo");
    std::ofstream(home / "Pictures" / "Ravlo" / "Velkinor_2.jpg") << "x";
    std::ofstream(home / "Pictures" / "Ravlo" / "Velkinor_3.jpg") << "x";

    Stage stage;
    stage.host.userData = userDataFolder();
    stage.host.userPictures = home / "Pictures";
    ScenarioResult result = stage.run(R"(
expect file Ravlo/*.jpg count == 1
expect file Ravlo/* count == 2
expect file Ravlo/Velkinor_?.jpg exists
expect file Other/*.jpg not exists
expect file Ravlo/*.png exists
expect picture Ravlo/*.jpg count == 2
expect picture Ravlo/notes.txt not exists
expect picture ../ravlo/Ravlo/*.jpg exists
)");
    ASSERT_EQ(result.failures.size(), 2u);
    EXPECT_NE(result.failures[0].find("t.txt:6:"), std::string::npos);
    EXPECT_NE(result.failures[0].find("0 matching files"), std::string::npos);
    EXPECT_NE(result.failures[1].find("not a pattern inside the user's pictures folder"), std::string::npos);

    if (previous)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    fs::remove_all(home);
}

TEST(AppOptions, CommandLineIsReadOrRefusedWithAReason)
{
    auto parse = [](std::vector<const char*> args, std::string& error)
    {
        args.insert(args.begin(), "ravlo");
        return parseAppOptions(static_cast<int>(args.size()), args.data(), error);
    };
    std::string error;
    auto options = parse({"--window", "800x600", "--fullscreen", "--content", "/c", "--out", "o"}, error);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->width, 800);
    EXPECT_EQ(options->height, 600);
    EXPECT_TRUE(options->fullscreen);
    EXPECT_FALSE(options->headless);
    EXPECT_EQ(options->content, "/c");
    EXPECT_EQ(options->out, "o");
    auto scripted = parse({"--script", "s.txt"}, error);
    ASSERT_TRUE(scripted);
    EXPECT_TRUE(scripted->headless);
    auto joined = parse({"--window=1024x768", "--out=o=p", "--frames=5", "--content", "/c"}, error);
    ASSERT_TRUE(joined) << error;
    EXPECT_EQ(joined->width, 1024);
    EXPECT_EQ(joined->height, 768);
    EXPECT_EQ(joined->out, "o=p") << "only the first = ends the option's name";
    EXPECT_EQ(joined->frames, 5);
    EXPECT_EQ(joined->content, "/c");

    const std::vector<std::pair<std::vector<const char*>, std::string>> refused = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--window"}, "--window needs"},
        {{"--window", "800"}, "WIDTHxHEIGHT"},
        {{"--window", "800x600x2"}, "WIDTHxHEIGHT"},
        {{"--window", "10x10"}, "WIDTHxHEIGHT"},
        {{"--script"}, "--script needs"},
        {{"--window="}, "WIDTHxHEIGHT"},
        {{"--fullscreen=yes"}, "unknown option '--fullscreen=yes'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--headless", "stray"}, "unknown option 'stray'"},
    };
    for (const auto& [args, message] : refused)
    {
        SCOPED_TRACE(message);
        error.clear();
        EXPECT_FALSE(parse(args, error));
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}
