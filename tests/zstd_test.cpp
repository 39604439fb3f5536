// Installed pictures are Zstandard files: the unpacking's limits and errors, and a packed sprite
// loading as its source text.
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Zstd.h"
#include "engine/render/Sprite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>
#include <zstd.h>

namespace fs = std::filesystem;
using namespace engine;

namespace
{

const fs::path kSourceRoot = RAVLO_SOURCE_DIR;

/// The text as the `zstd` program packs a file: one frame that records its size and a checksum.
std::string packed(const std::string& text)
{
    // Checksum and level are parameters of the context, which ZSTD_compress2 obeys. It takes the
    // whole text in one call, so the size is known when the frame's header is written.
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, 19);
    ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
    // The bound covers the worst case, text that does not shrink at all, so the packing cannot run
    // out of room. The string is cut to the real length afterwards.
    std::string frame(ZSTD_compressBound(text.size()), '\0');
    size_t size = ZSTD_compress2(context, frame.data(), frame.size(), text.data(), text.size());
    ZSTD_freeCCtx(context);
    EXPECT_FALSE(ZSTD_isError(size));
    frame.resize(size);
    return frame;
}

/// The text packed as a stream whose size nobody knew beforehand: the frame does not record it.
std::string streamed(const std::string& text)
{
    ZSTD_CCtx* context = ZSTD_createCCtx();
    std::string frame(ZSTD_compressBound(text.size()), '\0');
    ZSTD_inBuffer in{text.data(), text.size(), 0};
    ZSTD_outBuffer out{frame.data(), frame.size(), 0};
    // The text goes in without the end mark. Passing ZSTD_e_end in this first call would tell the
    // library the total size, and the frame would record it.
    ZSTD_compressStream2(context, &out, &in, ZSTD_e_continue);
    ZSTD_inBuffer rest{nullptr, 0, 0};
    // A result of 0 means the frame is finished and fully flushed, so out.pos is its whole length.
    EXPECT_EQ(ZSTD_compressStream2(context, &out, &rest, ZSTD_e_end), 0u);
    ZSTD_freeCCtx(context);
    frame.resize(out.pos);
    return frame;
}

} // namespace

TEST(Zstd, UnpacksWithinTheLimitAndRefusesDamagedOrOversizedData)
{
    // 100000 letters and the 6 bytes of the tag make 100006, which is why a limit one byte lower
    // is reported as 100005.
    const std::string text = std::string(100000, 'a') + "<svg/>";
    const std::string frame = packed(text);
    std::string flipped = frame;
    // XOR with a non-zero value changes the byte whatever it was before.
    flipped[frame.size() / 2] = static_cast<char>(flipped[frame.size() / 2] ^ 0x5a);
    struct Case
    {
        const char* name;
        std::string packed;
        std::uintmax_t limit;
        // nullopt means refused. An unpacked empty text is an empty string instead, and the "empty
        // text" case keeps the two apart.
        std::optional<std::string> text;
        const char* problem;
    };
    // The limit itself is still allowed. Its wording in the message depends on the number: 8u <<
    // 20 is given as 8 MiB, 100005 in bytes. Anything after the first frame is refused, even a
    // second valid frame.
    const std::vector<Case> cases = {
        {"whole", frame, 1u << 20, text, ""},
        {"exactly at the limit", frame, text.size(), text, ""},
        {"empty text", packed(""), 16, std::string(), ""},
        {"one byte over the limit", frame, text.size() - 1, std::nullopt,
         "larger than 100005 bytes when unpacked"},
        {"a bomb: 64 MiB of zeros", packed(std::string(64u << 20, '\0')), 8u << 20, std::nullopt,
         "larger than 8 MiB when unpacked"},
        {"cut short", frame.substr(0, frame.size() / 2), 1u << 20, std::nullopt, "damaged or cut short"},
        {"a flipped byte", flipped, 1u << 20, std::nullopt, "damaged or cut short"},
        {"an empty file", "", 1u << 20, std::nullopt, "not zstd data"},
        {"plain text", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", 1u << 20, std::nullopt,
         "not zstd data"},
        {"followed by other bytes", frame + "junk", 1u << 20, std::nullopt,
         "other data after the packed file"},
        {"two frames", frame + frame, 1u << 20, std::nullopt, "other data after the packed file"},
        {"no size recorded", streamed(text), 1u << 20, std::nullopt, "the unpacked size is not recorded"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string problem;
        // Comparing inside EXPECT_TRUE keeps a failure from printing texts of 100000 bytes.
        EXPECT_TRUE(unpackZstd(c.packed, c.limit, &problem) == c.text);
        EXPECT_EQ(problem, c.problem);
    }
}

/// A content root in a temporary folder; restores the source tree's root.
class PackedSpriteTest : public testing::Test
{
  protected:
    // The process id keeps test processes running side by side out of each other's folder. Members
    // are initialised in order, so root has to stay above sprites.
    fs::path root = fs::temp_directory_path() / ("ravlo-zstd-test-" + std::to_string(::getpid()));
    fs::path sprites = root / "data" / "sprites";

    void SetUp() override
    {
        fs::create_directories(sprites);
        setContentRoot(root);
    }
    void TearDown() override
    {
        // The test body's SpriteRef is already destroyed when TearDown runs.
        releaseUnusedSprites();
        setContentRoot(kSourceRoot);
        fs::remove_all(root);
    }
    void write(const fs::path& file, const std::string& bytes)
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a sprite is loaded from it.
        std::ofstream(file, std::ios::binary) << bytes;
    }
};

TEST_F(PackedSpriteTest, LoadsAsItsSourceTextAndADamagedOneIsLoggedAndRefused)
{
    const std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 20" width="40" height="20">)"
        R"(<rect x="0" y="0" width="40" height="20" fill="#ff0000"/></svg>)";
    write(sprites / "packed.svg.zst", packed(svg));
    SpriteRef sprite = loadSprite("packed");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->svgText(), svg) << "the raster cache hashes this text: it must be the source's";
    EXPECT_EQ(sprite->sourceWidth(), 40);
    // The red rectangle fills the whole view box, so a pixel inside the edge has full red in
    // channel 0.
    EXPECT_EQ(sprite->sourceImage().pixel(1, 1)[0], 255);

    // Thirty bytes keep the start of the frame, so the data is still recognised as zstd and fails
    // as cut short.
    write(sprites / "cut.svg.zst", packed(svg).substr(0, 30));
    log::Capture capture;
    EXPECT_FALSE(loadSprite("cut"));
    EXPECT_TRUE(capture.contains("sprite 'cut' could not be read from " + (sprites / "cut.svg.zst").string() +
                                 ": damaged or cut short"));
}
