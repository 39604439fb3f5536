// What the speed work must not change: an SVG sprite's size is read without rasterising it and equals
// the rasterised picture's size; the benchmark options of the program are read or refused.
#include "engine/App.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace engine;

namespace
{

// Writes small SVG files into a temporary content root, loads each as a sprite and compares the
// size it reports with the picture that sourceImage() returns. The same comparison then runs over
// the .svg files in the source tree's sprite folder. The content root is state shared by the whole
// process, so a sprite test sets the root it needs before loading. The last test uses no sprites:
// it hands argument lists to parseAppOptions and looks at the result and the error text.
const fs::path kSourceRoot = RAVLO_SOURCE_DIR;

/// A content root in a temporary folder holding the given SVG sprites; restores the source tree's root.
class SvgSpriteTest : public testing::Test
{
  protected:
    // The process id in the folder name keeps two runs at the same time from overwriting each
    // other's files.
    fs::path root = fs::temp_directory_path() / ("ravlo-perf-test-" + std::to_string(::getpid()));

    void SetUp() override
    {
        fs::create_directories(root / "data" / "sprites");
        fs::create_directories(root / "scenes");
        setContentRoot(root);
    }
    void TearDown() override
    {
        // By now the test's own sprite references have gone out of scope, so its sprites can be
        // dropped before the root changes and their files are deleted.
        releaseUnusedSprites();
        setContentRoot(kSourceRoot);
        fs::remove_all(root);
    }
    void write(const std::string& name, const std::string& rootElement)
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before loadSprite reads it.
        std::ofstream(root / "data" / "sprites" / (name + ".svg"))
            << "<?xml version=\"1.0\"?>\n<!-- a <svg> in a comment is not the root -->\n"
            << rootElement << "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#ff0000\"/></svg>\n";
    }
};

TEST_F(SvgSpriteTest, SizeComesFromTheRootElementAndMatchesTheRasterisedPicture)
{
    struct Case
    {
        const char* name;
        const char* rootElement;
        int width, height;
    };
    // The inputs differ in how the size is written: single quotes with px, attributes on separate
    // lines, and a stroke-width of 3 ahead of the real width of 40, which a plain search for the
    // text width= would find first.
    const std::vector<Case> cases = {
        {"plain", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 120 80" width="120" height="80">)",
         120, 80},
        {"pixels",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width='64px' height='32px' viewBox="0 0 64 32">)", 64,
         32},
        {"lines", "<svg xmlns=\"http://www.w3.org/2000/svg\"\n  width=\"50\"\n  height=\"70\">", 50, 70},
        {"stroke", R"(<svg xmlns="http://www.w3.org/2000/svg" stroke-width="3" width="40" height="20">)", 40,
         20},
        // Sizes given otherwise are rasterised at load and report the picture's size (rounded up).
        {"viewbox", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 90 30">)", 90, 30},
        {"fraction", R"(<svg xmlns="http://www.w3.org/2000/svg" width="30.5" height="20">)", 31, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        write(c.name, c.rootElement);
        SpriteRef sprite = loadSprite(c.name);
        ASSERT_TRUE(sprite);
        EXPECT_TRUE(sprite->isVector());
        EXPECT_EQ(sprite->sourceWidth(), c.width);
        EXPECT_EQ(sprite->sourceHeight(), c.height);
        EXPECT_EQ(sprite->sourceSize().x, static_cast<float>(c.width));
        EXPECT_EQ(sprite->sourceSize().y, static_cast<float>(c.height));
        const Image& picture = sprite->sourceImage();
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        ASSERT_FALSE(picture.empty());
        EXPECT_EQ(picture.pixel(1, 1)[0], 255) << "the red square at the top-left";
    }
}

TEST(ArtSprites, EverySvgSizeReadFromItsHeaderIsItsRasterisedSize)
{
    setContentRoot(kSourceRoot);
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(kSourceRoot / "data" / "sprites"))
    {
        if (entry.path().extension() != ".svg")
            continue;
        std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        SpriteRef sprite = loadSprite(name);
        ASSERT_TRUE(sprite);
        const Image& picture = sprite->sourceImage();
        EXPECT_EQ(sprite->sourceWidth(), picture.width);
        EXPECT_EQ(sprite->sourceHeight(), picture.height);
        ++checked;
    }
    // Without this check the test would pass on a folder that holds no SVG at all.
    EXPECT_GT(checked, 0);
    releaseUnusedSprites();
}

TEST(BenchmarkOptions, FramesAndFrameTimesAreReadOrRefused)
{
    auto parse = [](std::vector<const char*> args, std::string& error)
    {
        // The parser expects the program name in front, as in argv, so {"--frames", "0"} is passed
        // with a count of 3. The list is taken by value, so the insertion stays local.
        args.insert(args.begin(), "ravlo");
        return parseAppOptions(static_cast<int>(args.size()), args.data(), error);
    };
    std::string error;
    auto options = parse({"--headless", "--frames", "3", "--frame-times", "times.txt"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->frames, 3);
    EXPECT_EQ(options->frameTimes, "times.txt");
    EXPECT_EQ(parse({}, error)->frames, 0) << "no limit by default";

    // Zero and a negative count, no number at all, a number with trailing text, and a value above
    // the 32-bit int maximum of 2147483647.
    for (const char* bad : {"0", "-2", "x", "1e3", "9999999999"})
    {
        SCOPED_TRACE(bad);
        // Clearing the text keeps the message of the previous value from satisfying the check
        // below.
        error.clear();
        EXPECT_FALSE(parse({"--frames", bad}, error));
        EXPECT_NE(error.find("--frames wants"), std::string::npos) << error;
    }
    EXPECT_FALSE(parse({"--frame-times"}, error));
    EXPECT_NE(error.find("--frame-times needs"), std::string::npos) << error;
}

} // namespace
