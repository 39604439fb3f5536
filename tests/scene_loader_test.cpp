// Scene files: the tree they build, references, includes, the order of creation steps, and every kind
// of bad file ending in an error that names the file and the key, with nothing of the scene left.
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/reflect/SceneLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>

using namespace engine;
namespace fs = std::filesystem;

namespace
{

std::vector<std::string> journal;

/// Notes its creation and start steps in `journal`; may deactivate another object when it starts.
class LoaderProbe : public Component
{
  public:
    std::string label;
    Ref<GameObject> target;
    Ref<LoaderProbe> buddy;
    Ref<GameObject> deactivate;
    /// Deactivates `deactivate` in the creation step instead of the start step.
    bool early = false;

    void awake() override
    {
        journal.push_back("awake " + label + (buddy ? " buddy=" + buddy->label : "") +
                          (target ? " target=" + target->name() : ""));
        if (early && deactivate)
            deactivate->setActive(false);
    }
    void onEnable() override { journal.push_back("enable " + label); }
    void start() override
    {
        journal.push_back("start " + label);
        if (!early && deactivate)
            deactivate->setActive(false);
    }

    static void describe(TypeBuilder<LoaderProbe>& type)
    {
        type.field("label", &LoaderProbe::label)
            .field("target", &LoaderProbe::target)
            .field("buddy", &LoaderProbe::buddy)
            .field("deactivate", &LoaderProbe::deactivate)
            .field("early", &LoaderProbe::early);
    }
};

/// Registers the probe before each test reads a file that names it.
class SceneLoader : public ::testing::Test
{
  protected:
    void SetUp() override { registerComponent<LoaderProbe>("LoaderProbe"); }
};

const fs::path kFixtures = fs::path(RAVLO_SOURCE_DIR) / "tests" / "fixtures" / "scenes";

using Files = std::map<std::string, std::string>;

/// A scenes folder of its own, removed afterwards.
class TempScenes
{
  public:
    explicit TempScenes(const Files& files)
    {
        static int counter = 0;
        folder_ = fs::temp_directory_path() /
                  ("ravlo_scenes_" + std::to_string(::getpid()) + "_" + std::to_string(counter++)) / "scenes";
        for (const auto& [name, text] : files)
        {
            fs::create_directories((folder_ / name).parent_path());
            std::ofstream(folder_ / name) << text;
        }
    }
    ~TempScenes() { fs::remove_all(folder_.parent_path()); }
    const fs::path& folder() const { return folder_; }

  private:
    fs::path folder_;
};

std::vector<std::string> childNames(const GameObject& object)
{
    std::vector<std::string> names;
    for (GameObject* kid : object.children())
        names.push_back(kid->name());
    return names;
}

} // namespace

TEST_F(SceneLoader, BuildsTheTreeWithIncludesReferencesAndPlacement)
{
    World world;
    journal.clear();
    ASSERT_TRUE(loadSceneFile(world, kFixtures, "Tiny"));

    GameObject* first = world.find("first");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(childNames(*first), (std::vector<std::string>{"kid0", "kid1", "kid2"}));
    EXPECT_EQ(first->transform().position(), (Vec3{1, 2, 3}));
    EXPECT_NEAR(first->child(0)->transform().localEulerAngles().z, 90, 1e-3);
    EXPECT_NEAR(first->child(2)->transform().position().x, 1.5f, 1e-6);
    EXPECT_EQ(world.find("second")->transform().localScale(), (Vec3{2, 2, 1}));
    EXPECT_EQ(first->child(1)->tag(), "fromPart");
    EXPECT_FALSE(first->child(1)->getComponent<LoaderProbe>()->enabled());
    EXPECT_EQ(world.find("Main Camera")->tag(), "MainCamera");

    auto* probe = first->getComponent<LoaderProbe>();
    EXPECT_EQ(probe->buddy.get(), world.find("second")->getComponent<LoaderProbe>());
    EXPECT_EQ(probe->target.get(), first->child(2));
    EXPECT_EQ(world.findAll("off").size(), 1u);
    EXPECT_EQ(world.find("off"), nullptr);
}

TEST_F(SceneLoader, CreationStepsRunInFileOrderAfterReferencesAndStartsHonourActiveFlags)
{
    World world;
    journal.clear();
    ASSERT_TRUE(loadSceneFile(world, kFixtures, "Tiny"));
    EXPECT_EQ(journal,
              (std::vector<std::string>{"awake first buddy=second target=kid2", "enable first", "awake kid1",
                                        "awake second", "enable second", "awake sleeper", "enable sleeper"}));
    journal.clear();
    world.step(1.0f / 60);
    // "second" deactivates "sleeper" in its start step, so sleeper never starts; "off" never wakes.
    EXPECT_EQ(journal, (std::vector<std::string>{"start first", "start second"}));
    EXPECT_FALSE(world.findAll("sleeper")[0]->activeSelf());
}

TEST_F(SceneLoader, AnObjectDeactivatedByAnEarlierAwakeDoesNotWakeUntilActivated)
{
    TempScenes scenes(Files{{"S.json", R"({"objects": [
        {"name": "a", "components": [{"type": "LoaderProbe", "label": "a", "deactivate": "b", "early": true}]},
        {"name": "b", "id": "b", "components": [{"type": "LoaderProbe", "label": "b"}]}]})"}});
    World world;
    journal.clear();
    buildSceneFile(world, scenes.folder(), "S");
    EXPECT_EQ(journal, (std::vector<std::string>{"awake a", "enable a"}));
    world.findAll("b")[0]->setActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"awake a", "enable a", "awake b", "enable b"}));
}

TEST_F(SceneLoader, BadFilesFailWithFileAndKeyPathAndLeaveNothingBehind)
{
    struct Case
    {
        const char* what;
        std::map<std::string, std::string> files;
        std::vector<std::string> expected;
    };
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    const std::vector<Case> cases = {
        {"syntax",
         {{"S.json", "{\"objects\": [\n {\"name\": \"a\",, }]}"}},
         {"scenes/S.json", "syntax error", "line 2"}},
        {"not an object", {{"S.json", "[1, 2]"}}, {"scenes/S.json: (top)"}},
        {"unknown scene key", {{"S.json", R"({"objs": []})"}}, {"scenes/S.json: objs: unknown key"}},
        {"scene name mismatch", {{"S.json", R"({"name": "T"})"}}, {"scenes/S.json: name:", "'T'"}},
        {"unknown object key",
         {{"S.json", R"({"objects": [{"name": "a", "colour": 1}]})"}},
         {"scenes/S.json: objects[0].colour: unknown key"}},
        {"unknown component",
         {{"S.json", R"({"objects": [{"name": "a", "components": [{"type": "Nope"}]}]})"}},
         {"objects[0].components[0].type", "unknown component type 'Nope'"}},
        {"unknown field",
         {{"S.json", R"({"objects": [{"components": [{"type": "LoaderProbe", "lable": "x"}]}]})"}},
         {"objects[0].components[0].lable", "'LoaderProbe' has no field 'lable'"}},
        {"wrong field type",
         {{"S.json",
           R"({"objects": [{}, {"children": [{"components": [{"type": "LoaderProbe", "label": 3}]}]}]})"}},
         {"objects[1].children[0].components[0].label: expected a string"}},
        {"wrong transform",
         {{"S.json", R"({"objects": [{"name": "a", "position": [1, 2]}]})"}},
         {"objects[0].position: expected a list of 3 numbers"}},
        {"wrong active", {{"S.json", R"({"objects": [{"active": "yes"}]})"}}, {"objects[0].active"}},
        {"dangling object reference",
         {{"S.json", R"({"objects": [{"components": [{"type": "LoaderProbe", "target": "ghost"}]}]})"}},
         {"objects[0].components[0].target", "no object with id 'ghost'"}},
        {"component reference to an object without it",
         {{"S.json", R"({"objects": [{"id": "x", "components": [{"type": "LoaderProbe", "buddy": "y"}]},
                                      {"id": "y"}]})"}},
         {"objects[0].components[0].buddy", "no component of the field's type"}},
        {"duplicate id",
         {{"S.json", R"({"objects": [{"id": "x"}, {"id": "x"}]})"}},
         {"objects[1].id", "duplicate"}},
        {"missing include",
         {{"S.json", R"({"objects": [{"include": "parts/none.json"}]})"}},
         {"objects[0].include", "no file"}},
        {"include cycle",
         {{"S.json", R"({"objects": [{"include": "a.json"}]})"},
          {"a.json", R"({"objects": [{"include": "b.json"}]})"},
          {"b.json", R"({"objects": [{"name": "fine"}, {"include": "a.json"}]})"}},
         {"objects[0] > a.json > objects[0] > b.json > objects[1].include", "include cycle"}},
        {"include leaving scenes/",
         {{"S.json", R"({"objects": [{"include": "../secret.json"}]})"}},
         {"is not a file inside scenes"}},
        {"include through ..",
         {{"S.json", R"({"objects": [{"include": "parts/../../x.json"}]})"}},
         {"is not a file inside"}},
        {"absolute include",
         {{"S.json", R"({"objects": [{"include": "/etc/hostname"}]})"}},
         {"is not a file inside"}},
        {"include with extra keys",
         {{"S.json", R"({"objects": [{"include": "a.json", "name": "x"}]})"}},
         {"objects[0]", "only"}},
        {"error inside an include names it",
         {{"S.json", R"({"objects": [{"name": "ok"}, {"include": "parts/bad.json"}]})"},
          {"parts/bad.json", R"({"objects": [{"components": [{"type": "Nope"}]}]})"}},
         {"scenes/S.json: objects[1] > parts/bad.json > objects[0].components[0].type"}},
        {"syntax error inside an include",
         {{"S.json", R"({"objects": [{"include": "p.json"}]})"}, {"p.json", "{\"objects\": [}"}},
         {"objects[0].include", "scenes/p.json: syntax error"}},
        {"deep nesting",
         {{"S.json", "{\"objects\": " + deep + "}"}},
         {"scenes/S.json", "nested deeper than 256"}},
        {"deep nesting in a field",
         {{"S.json", R"({"objects": [{"components": [{"type": "LoaderProbe", "label": )" + deep + "}]}]}"}},
         {"nested deeper than 256"}},
        {"missing scene", {{"Other.json", "{}"}}, {"no file scenes/S.json"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempScenes scenes(c.files);
        World world;
        world.createObject("kept");
        log::Capture capture;
        EXPECT_FALSE(loadSceneFile(world, scenes.folder(), "S"));
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_TRUE(capture.lines()[0].error);
        for (const std::string& part : c.expected)
            EXPECT_NE(capture.lines()[0].text.find(part), std::string::npos) << capture.lines()[0].text;
        ASSERT_EQ(world.roots().size(), 1u);
        EXPECT_EQ(world.roots()[0]->name(), "kept");
        world.step(1.0f / 60);
    }
}

/// Eight small files that each include the next ten times: ten million objects if nothing stops them.
Files fanOut()
{
    Files files{{"S.json", R"({"objects": [{"include": "p1.json"}]})"}};
    for (int level = 1; level < 8; ++level)
    {
        std::string list;
        for (int i = 0; i < 10; ++i)
            list += std::string(i ? ", " : "") + "{\"include\": \"p" + std::to_string(level + 1) + ".json\"}";
        files["p" + std::to_string(level) + ".json"] = "{\"objects\": [{\"name\": \"o\"}, " + list + "]}";
    }
    files["p8.json"] = R"({"objects": [{"name": "leaf"}]})";
    return files;
}

/// A part of `count` entries `entry`, and a scene that includes it.
Files partOf(int count, const std::string& entry)
{
    std::string list;
    for (int i = 0; i < count; ++i)
        list += (i ? "," : "") + entry;
    return {{"S.json", R"({"objects": [{"name": "a"}, {"include": "parts/big.json"}]})"},
            {"parts/big.json", "{\"objects\": [" + list + "]}"}};
}

TEST_F(SceneLoader, ScenesTooLargeToBuildAreRefusedNamingTheIncludePath)
{
    struct Case
    {
        const char* what;
        Files files;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"ten million objects from eight files",
         fanOut(),
         {"scenes/S.json: objects[0] > p1.json > objects[", "> p2.json > ",
          "more than 256 includes in one scene"}},
        {"a part of 5.5 million empty objects (16 MiB)",
         partOf(5500000, "{}"),
         {"scenes/S.json: objects[1].include: scenes/parts/big.json: larger than 1 MiB"}},
        {"a part of 340,000 empty objects (1 MiB)",
         partOf(340000, "{}"),
         {"scenes/S.json: objects[1] > parts/big.json > objects[9999]",
          "more than 10000 objects in one scene"}},
        {"a file of 65 includes",
         partOf(65, R"({"include": "parts/leaf.json"})"),
         {"objects[1] > parts/big.json > objects[64].include", "more than 64 includes in one file"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Files files = c.files;
        files["parts/leaf.json"] = R"({"objects": [{"name": "leaf"}]})";
        TempScenes scenes(files);
        World world;
        log::Capture capture;
        EXPECT_FALSE(loadSceneFile(world, scenes.folder(), "S"));
        ASSERT_EQ(capture.lines().size(), 1u);
        for (const std::string& part : c.expected)
            EXPECT_NE(capture.lines()[0].text.find(part), std::string::npos) << capture.lines()[0].text;
        EXPECT_TRUE(world.roots().empty());
    }
}

TEST_F(SceneLoader, SpecialFilesAreRefusedNamingThem)
{
    TempScenes scenes({{"S.json", R"({"objects": [{"include": "parts/p.json"}]})"},
                       {"build.json", R"({"scenes": ["S"]})"}});
    fs::create_directories(scenes.folder() / "parts");
    ASSERT_EQ(::mkfifo((scenes.folder() / "parts" / "p.json").c_str(), 0600), 0);
    World world;
    {
        log::Capture capture;
        EXPECT_FALSE(loadSceneFile(world, scenes.folder(), "S")) << "a FIFO never holds the load";
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_NE(capture.lines()[0].text.find("objects[0].include: scenes/parts/p.json: not a regular file"),
                  std::string::npos)
            << capture.lines()[0].text;
    }
    fs::remove(scenes.folder() / "build.json");
    fs::create_symlink("/dev/zero", scenes.folder() / "build.json");
    log::Capture capture;
    EXPECT_TRUE(readBuildOrder(scenes.folder()).empty());
    EXPECT_TRUE(capture.contains("build.json: not a regular file")) << capture.lines().size();
}

TEST_F(SceneLoader, BuildOrderAndSceneBuilderReplaceScenes)
{
    EXPECT_EQ(readBuildOrder(kFixtures), (std::vector<std::string>{"Tiny", "Stage", "Other"}));
    {
        TempScenes bad(Files{{"build.json", R"({"scenes": ["ok", "../up"]})"}});
        log::Capture capture;
        EXPECT_TRUE(readBuildOrder(bad.folder()).empty());
        EXPECT_TRUE(capture.contains("plain scene name"));
    }

    World world;
    world.setBuildOrder(readBuildOrder(kFixtures));
    world.setSceneBuilder(sceneBuilderFor(kFixtures));
    {
        log::Capture capture;
        EXPECT_FALSE(world.loadSceneNow("Missing"));
        EXPECT_TRUE(capture.contains("no file scenes/Missing.json"));
    }
    ASSERT_TRUE(world.loadSceneNow("Tiny"));
    world.loadScene("Other");
    world.step(1.0f / 60);
    EXPECT_EQ(world.sceneName(), "Other");
    EXPECT_EQ(world.find("first"), nullptr);
    EXPECT_NE(world.find("otherThing"), nullptr);
}
