// The renderer choice remembered between runs: the graphics set-up's key, the file under damaged and odd
// contents, and the choice a start makes with what is remembered, on folders of the test's own.
#include "engine/core/Log.h"
#include "engine/platform/sdl/RendererMemory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using namespace engine;
namespace fs = std::filesystem;

// Gives each test an empty folder and an empty log history, so that neither files nor errors of an
// earlier test can change its result.
class RendererMemory : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Tests run in one process share the folder's name, and a run that was killed may have
        // left one behind, so it is emptied before use as well as after.
        fs::remove_all(root_);
        fs::create_directories(root_);
        log::clearHistory();
    }
    void TearDown() override { fs::remove_all(root_); }

    // Creates the folders above the file and replaces what it held. The stream is a temporary, so
    // the file is closed, and its bytes can be read, when the statement ends.
    static void write(const fs::path& file, const std::string& text)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // A file that can't be opened reads as an empty string. Binary mode keeps each byte, which the
    // comparisons of whole files rely on.
    static std::string read(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Joins only the error lines logged since the history was last cleared; other lines are passed
    // over.
    static std::string errors()
    {
        std::string text;
        for (const log::Line& line : log::history())
            if (line.error)
                text += line.text + "\n";
        return text;
    }
    /// A local X display on a machine with a graphics card.
    static GraphicsSetup cardSetup()
    {
        GraphicsSetup setup;
        setup.videoDriver = "x11";
        setup.x11Display = ":0";
        setup.sdlVersion = "2.26.5";
        setup.system = "6.1.0-13-amd64 1700000000.0";
        setup.devices = {"dri/card0 i915\ndri/renderD128 i915\n", true};
        return setup;
    }

    // The process number keeps test runs going on at the same time out of each other's folders.
    const fs::path root_ =
        fs::temp_directory_path() / ("ravlo-renderer-memory-" + std::to_string(::getpid()));
    // Must be declared after root_, from which it is built. SetUp doesn't create the "cache"
    // folder, so the first rememberRenderer in a test has to.
    const fs::path memory_ = root_ / "cache" / "renderer";
};

TEST_F(RendererMemory, DevicesAreTheDrmNodesWithTheirDriversAndTheNodesOfDriversOutsideDrm)
{
    const fs::path dev = root_ / "dev", sys = root_ / "sys";
    EXPECT_FALSE(graphicsDevices(dev, sys).any) << "no /dev at all";
    // The nodes are plain empty files, so devices are found by name and place alone, and the test
    // needs no graphics card.
    for (const char* node : {"dri/card0", "dri/renderD128", "nvidia0", "nvidiactl", "null", "tty0"})
        write(dev / node, "");
    // A folder beside the nodes must not show up in the fingerprint.
    fs::create_directories(dev / "dri" / "by-path");
    fs::create_directories(sys / "bus" / "pci" / "drivers" / "nouveau");
    fs::create_directories(sys / "class" / "drm" / "card0" / "device");
    // The link's target counts from the folder the link is in: four steps up from
    // sys/class/drm/card0/device is sys. The driver's name is the last part of the target,
    // "nouveau".
    fs::create_symlink("../../../../bus/pci/drivers/nouveau",
                       sys / "class" / "drm" / "card0" / "device" / "driver");

    const GraphicsDevices devices = graphicsDevices(dev, sys);
    EXPECT_TRUE(devices.any);
    // The order is fixed, as the text goes into the key. renderD128 has no entry under sys, so its
    // driver is "?"; the nvidia nodes stand without a driver, and null and tty0 are left out.
    EXPECT_EQ(devices.fingerprint, "dri/card0 nouveau\ndri/renderD128 ?\nnvidia0\nnvidiactl\n");

    fs::remove_all(dev / "dri");
    fs::remove(dev / "nvidia0");
    fs::remove(dev / "nvidiactl");
    EXPECT_FALSE(graphicsDevices(dev, sys).any) << "only nodes no graphics driver draws through";
}

TEST_F(RendererMemory, EveryPartOfTheSetUpChangesItsKey)
{
    const std::string key = setupKey(cardSetup());
    // The key is always 16 lowercase hexadecimal digits, and the same set-up gives the same key
    // again.
    EXPECT_EQ(key.size(), 16u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
    EXPECT_EQ(setupKey(cardSetup()), key);
    const std::function<void(GraphicsSetup&)> changes[] = {
        [](GraphicsSetup& s) { s.videoDriver = "wayland"; },
        [](GraphicsSetup& s) { s.x11Display = ":1"; },
        [](GraphicsSetup& s) { s.waylandDisplay = "wayland-0"; },
        [](GraphicsSetup& s) { s.sdlVersion = "2.28.0"; },
        [](GraphicsSetup& s) { s.system = "6.1.0-13-amd64 1700000999.0"; },
        [](GraphicsSetup& s) { s.environment = "LIBGL_ALWAYS_SOFTWARE=1\n"; },
        [](GraphicsSetup& s) { s.devices.fingerprint = "dri/card0 nvidia-drm\nnvidia0\n"; },
        // The parts are kept apart: moving text from one to the next makes another key.
        [](GraphicsSetup& s) { s.videoDriver = "x11:0", s.x11Display = ""; },
    };
    // The set starts with the unchanged key, so an insert fails if a change gives back either that
    // key or the key of an earlier change.
    std::set<std::string> keys{key};
    for (const auto& change : changes)
    {
        GraphicsSetup setup = cardSetup();
        change(setup);
        EXPECT_TRUE(keys.insert(setupKey(setup)).second) << "case " << keys.size();
    }
}

TEST_F(RendererMemory, OpenGlIsKnownToRunOnTheCpuOnlyOnALocalDisplayWithoutAnyGraphicsDevice)
{
    struct Case
    {
        const char* videoDriver;
        const char* display;
        bool devices;
        const char* environment;
        bool cpuOnly;
    };
    // True needs a local display, no device and no indirect rendering, all at once.
    // "localhost:10.0" is the form SSH forwarding uses and "bigbox:0" names a host, so the drawing
    // may happen on another machine; indirect rendering leaves it to the X server. For kmsdrm or
    // an unnamed driver nothing is claimed.
    const Case cases[] = {
        {"x11", ":99", false, "", true},       {"x11", "unix:0.0", false, "", true},
        {"wayland", "", false, "", true},      {"x11", ":0", true, "", false},
        {"wayland", "", true, "", false},      {"x11", "localhost:10.0", false, "", false},
        {"x11", "bigbox:0", false, "", false}, {"x11", ":0", false, "LIBGL_ALWAYS_INDIRECT=1\n", false},
        {"kmsdrm", "", false, "", false},      {"", ":0", false, "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.videoDriver) + " " + c.display + " " + c.environment);
        // The card's fingerprint stays in place even where devices is false, so the answer must
        // come from the any flag.
        GraphicsSetup setup = cardSetup();
        setup.videoDriver = c.videoDriver;
        setup.x11Display = c.display;
        setup.devices.any = c.devices;
        setup.environment = c.environment;
        EXPECT_EQ(openGlRunsOnlyOnTheCpu(setup), c.cpuOnly);
    }
}

TEST_F(RendererMemory, AChoiceIsReadOnlyFromAPlainFileWrittenForTheSameSetUpAndReplacesAnythingElse)
{
    const std::string key = setupKey(cardSetup());
    // The sample texts are taken from what the writer itself produces, so the rows below damage a
    // real file.
    rememberRenderer(memory_, key, RememberedRenderer::Software);
    const std::string software = read(memory_);
    rememberRenderer(memory_, key, RememberedRenderer::OpenGl);
    const std::string opengl = read(memory_);
    const fs::path elsewhere = root_ / "elsewhere";
    // The link's target holds a valid choice for this very key, so the link row can fail only for
    // being a link.
    write(elsewhere, software);

    struct Case
    {
        const char* what;
        std::function<void()> make;
        RememberedRenderer found;
        const char* error;
        bool replaced;
    };
    // Character 30 lies within the key. Changing it to another hexadecimal digit gives a
    // well-formed file for another set-up, which is no error; "/" makes the file damaged. The pipe
    // has no writer, so a plain blocking open would hang the test: the kind of file has to be
    // known first. The folder has something inside, so it can't simply be replaced and is the one
    // row that stays unread after writing.
    const Case cases[] = {
        {"missing", [] {}, RememberedRenderer::None, "", true},
        {"software", [&] { write(memory_, software); }, RememberedRenderer::Software, "", true},
        {"opengl", [&] { write(memory_, opengl); }, RememberedRenderer::OpenGl, "", true},
        {"another set-up",
         [&] { write(memory_, std::string(software).replace(30, 1, software[30] == 'a' ? "b" : "a")); },
         RememberedRenderer::None, "", true},
        {"empty", [&] { write(memory_, ""); }, RememberedRenderer::None, "is damaged", true},
        {"cut short", [&] { write(memory_, software.substr(0, software.size() - 4)); },
         RememberedRenderer::None, "is damaged", true},
        {"no last newline", [&] { write(memory_, software.substr(0, software.size() - 1)); },
         RememberedRenderer::None, "is damaged", true},
        {"another renderer",
         [&] { write(memory_, software.substr(0, software.find("software")) + "vulkan\n"); },
         RememberedRenderer::None, "is damaged", true},
        {"a key that is not hexadecimal", [&] { write(memory_, std::string(software).replace(30, 1, "/")); },
         RememberedRenderer::None, "is damaged", true},
        {"more after it", [&] { write(memory_, software + software); }, RememberedRenderer::None,
         "is damaged", true},
        {"large", [&] { write(memory_, software + std::string(1 << 20, 'x')); }, RememberedRenderer::None,
         "is damaged", true},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(memory_.c_str(), 0600), 0); }, RememberedRenderer::None,
         "is not a plain file", true},
        {"a link", [&] { fs::create_symlink(elsewhere, memory_); }, RememberedRenderer::None, "it is a link",
         true},
        {"a folder", [&] { fs::create_directories(memory_ / "inside"); }, RememberedRenderer::None,
         "is not a plain file", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clears whatever the last row made, be it a pipe, a folder or a link; for a link only the
        // link goes, not its target.
        fs::remove_all(memory_);
        fs::create_directories(memory_.parent_path());
        c.make();
        // Cleared after the row is made, so that errors() holds only what the reading logs.
        log::clearHistory();
        EXPECT_EQ(readRememberedRenderer(memory_, key), c.found);
        const std::string logged = errors();
        if (*c.error)
        {
            EXPECT_NE(logged.find(memory_.string()), std::string::npos) << logged;
            EXPECT_NE(logged.find(c.error), std::string::npos) << logged;
        }
        else
            EXPECT_EQ(logged, "");

        rememberRenderer(memory_, key, RememberedRenderer::Software);
        EXPECT_EQ(readRememberedRenderer(memory_, key),
                  c.replaced ? RememberedRenderer::Software : RememberedRenderer::None);
        EXPECT_EQ(read(elsewhere), software) << "a link is replaced, never written through";
        // Nothing else may remain beside the choice, even in the folder row, where the replacing
        // fails.
        for (const auto& entry : fs::directory_iterator(memory_.parent_path()))
            EXPECT_EQ(entry.path(), memory_) << "left behind";
    }
}

TEST_F(RendererMemory, AnUnchangedChoiceIsNotWrittenAgain)
{
    const std::string key = setupKey(cardSetup());
    // The inode number tells whether the file is still the same one, which its contents can't
    // show, as both writes would hold the same bytes. 0 stands for no file.
    auto inode = [&]
    {
        // The word struct is needed because stat is also the name of a function.
        struct stat status
        {
        };
        return ::stat(memory_.c_str(), &status) == 0 ? status.st_ino : 0;
    };
    rememberRenderer(memory_, key, RememberedRenderer::OpenGl);
    const auto first = inode();
    rememberRenderer(memory_, key, RememberedRenderer::OpenGl);
    EXPECT_EQ(inode(), first);
    // Only an equal choice may skip the write; a different one for the same key must reach the
    // file.
    rememberRenderer(memory_, key, RememberedRenderer::Software);
    EXPECT_EQ(readRememberedRenderer(memory_, key), RememberedRenderer::Software);
}

TEST_F(RendererMemory, TheAutomaticChoiceGoesByWhatIsRememberedAndTheOptionForcesARenderer)
{
    const GraphicsSetup card = cardSetup();
    constexpr const char* kLlvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";
    constexpr const char* kIntel = "Mesa Intel(R) UHD Graphics 620 (KBL GT2)";

    RendererPlan first = planRenderer(RendererRequest::Auto, card, memory_);
    EXPECT_TRUE(first.tryOpenGl);
    // Settling sees llvmpipe and stores Software under this card's key, which the next plan reads.
    EXPECT_EQ(settleRenderer(first, memory_, "opengl", kLlvmpipe), ChoiceBasis::Tried);

    RendererPlan next = planRenderer(RendererRequest::Auto, card, memory_);
    EXPECT_FALSE(next.tryOpenGl) << "OpenGL ran on the CPU last time";
    EXPECT_EQ(next.basis, ChoiceBasis::Remembered);

    GraphicsSetup otherCard = card;
    // Other devices give another key, so the Software stored for the first card no longer applies.
    // The file holds one choice, and settling this one replaces it.
    otherCard.devices.fingerprint = "dri/card0 amdgpu\ndri/renderD128 amdgpu\n";
    RendererPlan changed = planRenderer(RendererRequest::Auto, otherCard, memory_);
    EXPECT_TRUE(changed.tryOpenGl) << "another set-up tries again";
    EXPECT_EQ(settleRenderer(changed, memory_, "opengl", kIntel), ChoiceBasis::Tried);
    RendererPlan onCard = planRenderer(RendererRequest::Auto, otherCard, memory_);
    EXPECT_TRUE(onCard.tryOpenGl);
    EXPECT_EQ(settleRenderer(onCard, memory_, "opengl", kIntel), ChoiceBasis::Remembered);
    // The same plan settled with another name: what OpenGL reports now outweighs what was
    // remembered, so the basis turns to Tried and the file to Software.
    EXPECT_EQ(settleRenderer(onCard, memory_, "opengl", kLlvmpipe), ChoiceBasis::Tried)
        << "a remembered card that now draws on the CPU is found out";
    EXPECT_EQ(readRememberedRenderer(memory_, setupKey(otherCard)), RememberedRenderer::Software);

    const std::string before = read(memory_);
    // Software is remembered at this point too, so it is the basis Asked that shows the option
    // decided.
    RendererPlan software = planRenderer(RendererRequest::Software, otherCard, memory_);
    EXPECT_FALSE(software.tryOpenGl);
    EXPECT_EQ(software.basis, ChoiceBasis::Asked);
    EXPECT_EQ(read(memory_), before) << "forcing software learns nothing about OpenGL";

    RendererPlan gl = planRenderer(RendererRequest::OpenGl, otherCard, memory_);
    EXPECT_TRUE(gl.tryOpenGl) << "forced even where the software renderer is remembered";
    // The basis stays Asked, yet the file changes from Software to OpenGl.
    EXPECT_EQ(settleRenderer(gl, memory_, "opengl", kIntel), ChoiceBasis::Asked);
    EXPECT_EQ(readRememberedRenderer(memory_, setupKey(otherCard)), RememberedRenderer::OpenGl)
        << "what forced OpenGL showed is what the automatic choice makes of it";

    GraphicsSetup noDevice = card;
    noDevice.devices = {};
    // With the file gone, the choice can come only from the missing devices on the local display
    // ":0".
    fs::remove(memory_);
    RendererPlan cpuOnly = planRenderer(RendererRequest::Auto, noDevice, memory_);
    EXPECT_FALSE(cpuOnly.tryOpenGl);
    EXPECT_EQ(cpuOnly.basis, ChoiceBasis::NoGraphicsDevice);
    // This choice is not stored; it is worked out from the set-up at each start.
    EXPECT_FALSE(fs::exists(memory_));

    // An empty path means no memory: the plan tries OpenGL as on a first run, and settling writes
    // no file.
    RendererPlan unremembered = planRenderer(RendererRequest::Auto, card, {});
    EXPECT_TRUE(unremembered.tryOpenGl);
    EXPECT_EQ(settleRenderer(unremembered, {}, "opengl", kLlvmpipe), ChoiceBasis::Tried);
    EXPECT_FALSE(fs::exists(memory_));
}

} // namespace
