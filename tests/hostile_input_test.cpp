// Outside data at its worst: every loader of a file the game reads (item lists, scene files, animation
// clips and controllers, the preference file) meets a 100 MB input and an input nested 1,000,000 deep.
// Each must end in an error line that says what is wrong, never in a crash, a hang or all the memory.
// The time and peak memory each case took are printed (see docs/reliability.md); they are not asserted.
#include "Scripts/BoxAnimLeft.h"
#include "Scripts/ItemList.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/headless/MemoryPreferenceStore.h"
#include "engine/platform/linux/FilePreferenceStore.h"
#include "engine/reflect/SceneLoader.h"
#include "engine/services/Preferences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

// The shift gives 104,857,600 bytes. The size stays far below the range of size_t, so sums built
// on it cannot wrap.
constexpr size_t kHugeBytes = 100u << 20;
constexpr int kDeepLevels = 1000000;

/// Repeats `unit` between `head` and `tail` until the text is at least kHugeBytes long.
std::string hugeText(const std::string& head, const std::string& unit, const std::string& tail)
{
    std::string text;
    text.reserve(kHugeBytes + head.size() + unit.size() + tail.size());
    text += head;
    // The size is tested before each append, so the text passes the limit by less than one `unit`.
    // The reserve above counts one extra unit and the tail, which keeps a 100 MB string from being
    // reallocated and copied while it grows.
    while (text.size() < kHugeBytes)
        text += unit;
    text += tail;
    return text;
}

/// `open` kDeepLevels times, then `middle`, then `close` kDeepLevels times.
std::string deepText(const std::string& open, const std::string& middle, const std::string& close)
{
    std::string text;
    // The product is worked out in size_t because the sizes come first. For "[" and "]" it
    // reserves 2,000,000 bytes, so depth is tested with a text far smaller than the 100 MB cases.
    text.reserve((open.size() + close.size()) * kDeepLevels + middle.size());
    for (int i = 0; i < kDeepLevels; ++i)
        text += open;
    text += middle;
    for (int i = 0; i < kDeepLevels; ++i)
        text += close;
    return text;
}

// Returns the number behind the first line that starts with `field`, or 0 when no line does.
// `field` must include its colon; atol then skips the padding and stops at the unit.
long statusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

/// Runs `load` and prints how long it took and how far the peak resident memory rose above what the
/// process held before.
void measure(const std::string& label, const std::function<void()>& load)
{
    // Writing 5 here makes Linux reset the process's peak resident size to its present size.
    // Without it VmHWM would still hold the peak of an earlier, larger case. The temporary stream
    // is closed at the end of the statement, so the reset is done before `before` is read.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = statusKb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    load();
    // The clock is read before /proc is opened again, so the cost of measuring stays out of the
    // figure.
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const long peak = statusKb("VmHWM:");
    std::printf("[ figures  ] %-44s %8.1f ms  peak +%ld KiB\n", label.c_str(), ms,
                std::max(0L, peak - before));
}

/// A content root of its own (data/ and scenes/), removed afterwards; the source tree's root comes back.
class HostileInput : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so it needs a writable buffer; `pattern`
        // holds the real folder name only after the call.
        std::string pattern = (fs::temp_directory_path() / "ravlo-robust-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root / "data" / "anim");
        fs::create_directories(root / "scenes");
        engine::setContentRoot(root);
        engine::log::setEcho(false);
    }
    void TearDown() override
    {
        engine::log::setEcho(true);
        // The animation cache outlives a single test. It is emptied before the root changes, so
        // nothing loaded from this temporary tree is carried into the next test.
        engine::clearAnimationCache();
        engine::setContentRoot(RAVLO_SOURCE_DIR);
        fs::remove_all(root);
    }
    void write(const fs::path& relative, const std::string& text)
    {
        std::ofstream(root / relative, std::ios::binary) << text;
    }
    /// Expects one error line containing `fragment` from the load, which must report failure.
    void expectRefused(const std::string& label, const std::function<bool()>& load,
                       const std::string& fragment)
    {
        // The capture must exist before the load runs, since it is where the error line is looked
        // for afterwards. It collects lines although the echo is off.
        engine::log::Capture capture;
        // Starts as true so that only a load that really ran and returned false can pass.
        bool loaded = true;
        measure(label, [&] { loaded = load(); });
        EXPECT_FALSE(loaded) << label;
        bool named = false;
        // One and the same line must be an error and hold the fragment. An information line that
        // names the file, or an error that does not, is not enough.
        for (const engine::log::Line& line : capture.lines())
            named = named || (line.error && line.text.find(fragment) != std::string::npos);
        EXPECT_TRUE(named) << label << ": no error line with '" << fragment << "'";
    }

    fs::path root;
};

// One well-formed item of 73 bytes. The huge list repeats it about 1.4 million times and closes
// its root tag, so it is valid XML and size is what sets it apart.
const std::string kItem = "<Item><id>1</id><name>etek</name><type>t</type><group>alt</group></Item>\n";

// Takes the route of the game itself: a component in a fresh world reads its list by resource
// name. The preference store is registered before the component is added, so it is there from the
// component's first moment. An empty list counts as a refusal.
bool boxReadsItems()
{
    engine::World world;
    world.setService<engine::PreferenceStore>(std::make_unique<engine::MemoryPreferenceStore>());
    auto* box = world.createObject("ravlo")->addComponent<BoxAnimLeft>();
    return !box->itemListParser().empty();
}

TEST_F(HostileInput, ItemListsEndInAnError)
{
    write("data/ravloLeft.xml", hugeText("<Items>", kItem, "</Items>"));
    expectRefused("item list file, 100 MB", boxReadsItems, "ravloLeft");
    write("data/ravloLeft.xml", deepText("<Item>", "", "</Item>"));
    expectRefused("item list file, 1,000,000 deep", boxReadsItems, "ravloLeft");

    // Built outside the measured lambda, so the time to build the text is not counted and its
    // memory already belongs to the `before` figure.
    const std::string huge = hugeText("<Items>", kItem, "</Items>");
    expectRefused(
        "item list text, 100 MB", [&] { return parseItemList(huge, "huge").has_value(); }, "huge");
    const std::string deep = deepText("<Item>", "", "</Item>");
    expectRefused(
        "item list text, 1,000,000 deep", [&] { return parseItemList(deep, "deep").has_value(); }, "deep");
}

TEST_F(HostileInput, SceneFilesEndInAnError)
{
    auto load = [&](const std::string& scene)
    {
        engine::World world;
        const bool loaded = engine::loadSceneFile(world, root / "scenes", scene);
        // A refused scene must leave nothing behind: a root object here would mean that the loader
        // built part of the scene before it gave up.
        EXPECT_TRUE(world.roots().empty()) << scene;
        return loaded;
    };
    // Every repeated object ends in a comma, and JSON allows none before the closing bracket. The
    // tail therefore starts with one last "{}", which keeps the document valid.
    write("scenes/Huge.json",
          hugeText("{\"name\": \"Huge\", \"objects\": [", "{\"name\": \"x\"},\n", "{}]}"));
    expectRefused(
        "scene file, 100 MB", [&] { return load("Huge"); }, "Huge.json");
    // Each level opens an object, a list, an object and a list, so the brackets really nest
    // 4,000,000 deep in about 31 MB of text.
    write("scenes/Deep.json", deepText("{\"objects\": [{\"children\": [", "", "]}]}"));
    expectRefused(
        "scene file, 1,000,000 deep", [&] { return load("Deep"); }, "Deep.json");
    write("scenes/Deep.json", deepText("[", "", "]"));
    expectRefused(
        "scene file, 1,000,000 deep lists", [&] { return load("Deep"); }, "Deep.json");
}

TEST_F(HostileInput, AnimationDataEndsInAnError)
{
    const std::string key = "{\"time\": 0, \"value\": [1, 2, 3]},\n";
    write("data/anim/huge.json",
          hugeText("{\"length\": 1, \"tracks\": [{\"property\": \"localPosition\", \"keys\": [", key,
                   "{}]}]}"));
    expectRefused(
        "clip file, 100 MB", [] { return engine::loadAnimationClip("huge") != nullptr; }, "huge");
    // The controller loader gets the name of the clip file written above, so one file serves both
    // loaders.
    expectRefused(
        "controller file, 100 MB", [] { return engine::loadAnimatorController("huge") != nullptr; }, "huge");
    write("data/anim/deep.json", deepText("{\"tracks\": [", "", "]}"));
    expectRefused(
        "clip file, 1,000,000 deep", [] { return engine::loadAnimationClip("deep") != nullptr; }, "deep");
    expectRefused(
        "controller file, 1,000,000 deep", [] { return engine::loadAnimatorController("deep") != nullptr; },
        "deep");

    const std::string huge = hugeText("{\"length\": 1, \"tracks\": [", "[1, 2, 3],\n", "[]]}");
    const std::string deep = deepText("[", "", "]");
    // The pairs hold pointers, so the 100 MB text is not copied into the list.
    for (const auto& [label, text] :
         {std::pair{"clip text, 100 MB", &huge}, {"clip text, 1,000,000 deep", &deep}})
    {
        std::string error;
        expectRefused(
            label,
            [&, clipText = text]
            {
                const bool loaded = engine::parseAnimationClip(*clipText, "t", "t.json", error) != nullptr;
                // The text parser hands its message back through `error`. Logging it here lets
                // expectRefused look for it in the same way as for the file loaders.
                engine::log::error(error);
                return loaded;
            },
            "t.json");
    }
}

TEST_F(HostileInput, PreferenceFilesEndInAnErrorAndAnEmptyStore)
{
    const fs::path file = root / "preferences.json";
    // The store reads the file while it is built and is gone when the lambda returns, so the next
    // case can replace the file. Finding either key would mean that part of a refused file was
    // kept.
    auto open = [&]
    {
        engine::FilePreferenceStore store(file);
        return store.hasKey("Player") || store.hasKey("k");
    };
    write("preferences.json", hugeText("{\"Player\": 1", ", \"k\": 1", "}"));
    expectRefused("preference file, 100 MB", open, "preferences.json");
    write("preferences.json", deepText("{\"k\": ", "1", "}"));
    expectRefused("preference file, 1,000,000 deep", open, "preferences.json");
    write("preferences.json", deepText("[", "", "]"));
    expectRefused("preference file, 1,000,000 deep lists", open, "preferences.json");
}

} // namespace
