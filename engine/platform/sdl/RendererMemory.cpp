// The remembered choice is a three-line text file: a format line, the set-up's key and the renderer.
// Anything else in it (a half-written file, another program's, a folder or a pipe under its name) is
// logged and the choice made again by trying OpenGL, whose outcome then replaces the file. Its content
// never does more than pick one of the two renderers.
//
// The key is cheap to make: a few environment variables, one uname, one stat, and the entries of /dev
// and /dev/dri with a link read for each DRM node; no library is loaded and no device opened.
#include "engine/platform/sdl/RendererMemory.h"

#include "engine/core/Log.h"
#include "engine/services/DurableFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

namespace engine
{

namespace fs = std::filesystem;

namespace
{

constexpr std::string_view kFormatLine = "ravlo renderer choice 1";
/// Longer than any file this program writes.
constexpr size_t kLongestFile = 128;
constexpr std::string_view kTemporaryLead = ".";

/// Nodes of graphics drivers that draw outside DRM: NVIDIA's, Arm's Mali, Vivante, PowerVR, Adreno.
constexpr std::array<std::string_view, 5> kOwnNodePrefixes = {"nvidia", "mali", "galcore", "pvrsrvkm",
                                                              "kgsl"};

/// Variables that change which OpenGL driver loads or which renderer SDL makes.
constexpr std::array<const char*, 14> kSteering = {"LIBGL_ALWAYS_SOFTWARE",
                                                   "LIBGL_ALWAYS_INDIRECT",
                                                   "GALLIUM_DRIVER",
                                                   "MESA_LOADER_DRIVER_OVERRIDE",
                                                   "DRI_PRIME",
                                                   "__GLX_VENDOR_LIBRARY_NAME",
                                                   "__EGL_VENDOR_LIBRARY_FILENAMES",
                                                   "__EGL_VENDOR_LIBRARY_DIRS",
                                                   "LD_LIBRARY_PATH",
                                                   "LD_PRELOAD",
                                                   "SDL_RENDER_DRIVER",
                                                   "SDL_VIDEO_GL_DRIVER",
                                                   "SDL_VIDEO_X11_FORCE_EGL",
                                                   "SDL_OPENGL_ES_DRIVER"};

// None would come out as "opengl" here. rememberRenderer turns it away before a text is built, and
// parseChoice only asks for the two real choices.
std::string_view nameOf(RememberedRenderer choice)
{
    return choice == RememberedRenderer::Software ? "software" : "opengl";
}

std::string fileText(std::string_view key, RememberedRenderer choice)
{
    return std::string(kFormatLine) + "\nsetup " + std::string(key) + "\nrenderer " +
           std::string(nameOf(choice)) + "\n";
}

// Folder entries come in no fixed order; sorting keeps the same devices from giving a different
// text, and so a different key, on the next start. No lines give an empty text.
std::string sortedLines(std::vector<std::string> lines)
{
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Only the last part of the link's target is taken: one ending in "drivers/i915" gives "i915". A
// node whose link cannot be read gives "?" and still counts as a device.
std::string drmDriver(const fs::path& sys, const std::string& node)
{
    std::error_code ec;
    fs::path driver = fs::read_symlink(sys / "class" / "drm" / node / "device" / "driver", ec);
    return ec ? "?" : driver.filename().string();
}

// A missing folder yields no names, and an error on the way ends the list with the names found so
// far; neither throws.
std::vector<std::string> entryNames(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

std::string environmentLines()
{
    std::vector<std::string> lines;
    // A variable set to nothing still adds "NAME=", so it gives another key than one that is
    // unset.
    for (const char* name : kSteering)
        if (const char* value = std::getenv(name))
            lines.push_back(std::string(name) + "=" + value);
    return sortedLines(std::move(lines));
}

std::string systemLine()
{
    std::string line;
    if (utsname system{}; ::uname(&system) == 0)
        line = system.release;
    // Rebuilt whenever libraries are installed or removed, graphics drivers included.
    if (struct stat index{}; ::stat("/etc/ld.so.cache", &index) == 0)
        line += " " + std::to_string(index.st_mtim.tv_sec) + "." + std::to_string(index.st_mtim.tv_nsec);
    return line;
}

std::uint64_t fnv1a(std::string_view text, std::uint64_t hash = 14695981039346656037ull)
{
    // Without the cast, a byte above 127 would be sign-extended where char is signed and disturb
    // the upper bits of the hash too.
    for (char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

// ":0", "unix:0" and a socket path are local. "localhost:10.0" and "host:0" are not, as the X
// server may then be on another machine; an empty name is not local either.
bool isLocalX11Display(std::string_view display)
{
    return display.starts_with(':') || display.starts_with("unix:") || display.starts_with('/');
}

enum class FileState
{
    Read,
    Missing,
    Unreadable,
};

/// The file's text when it is a plain file no longer than any this program writes; `reason` otherwise.
FileState readSmallFile(const fs::path& file, std::string& text, std::string& reason)
{
    // O_NOFOLLOW makes a link under this name fail with ELOOP. O_NONBLOCK keeps the open from
    // waiting for a writer when the name is a pipe, which the fstat below then turns away.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
    {
        if (errno == ENOENT)
            return FileState::Missing;
        reason =
            errno == ELOOP ? "it is a link" : std::string("it cannot be opened: ") + std::strerror(errno);
        return FileState::Unreadable;
    }
    struct stat status
    {
    };
    // At most 129 bytes are read, however long the file is. A text cut there matches neither
    // complete text, so parseChoice reports it as damaged.
    std::array<char, kLongestFile + 1> bytes{};
    ssize_t length = -1;
    // The checks use the open descriptor, not the path, so what is examined is what is read. Each
    // reason is put together before the close, which may change errno.
    if (::fstat(fd, &status) != 0)
        reason = std::string("it cannot be read: ") + std::strerror(errno);
    else if (!S_ISREG(status.st_mode))
        reason = "it is not a plain file";
    else if ((length = ::read(fd, bytes.data(), bytes.size())) < 0)
        reason = std::string("it cannot be read: ") + std::strerror(errno);
    ::close(fd);
    // `reason` doubles as the failure flag, so the caller has to pass it in empty. An empty file
    // is no failure here: it comes back as Read with an empty text.
    if (!reason.empty())
        return FileState::Unreadable;
    text.assign(bytes.data(), static_cast<size_t>(length));
    return FileState::Read;
}

/// The choice in a file's text for `key`: None for another set-up; `damaged` when the text is not one this
/// program writes.
RememberedRenderer parseChoice(std::string_view text, std::string_view key, bool& damaged)
{
    constexpr std::string_view kSetup = "\nsetup ", kRenderer = "\nrenderer ";
    // The format line is 23 bytes and "\nsetup " 7, so the key starts at 30; after its 16 digits
    // and the 10 bytes of "\nrenderer " the name starts at 56.
    const size_t keyAt = kFormatLine.size() + kSetup.size();
    const size_t nameAt = keyAt + key.size() + kRenderer.size();
    std::string_view found = text.size() > keyAt ? text.substr(keyAt, key.size()) : "";
    // The order matters: the size check on `found` proves that the text reaches the key's end,
    // without which the last substr could throw on a short file. A text that passes every test is
    // at least nameAt long, so the substr in the loop cannot throw either.
    damaged = !text.starts_with(std::string(kFormatLine) + std::string(kSetup)) ||
              found.size() != key.size() ||
              !std::all_of(found.begin(), found.end(),
                           [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }) ||
              text.substr(keyAt + key.size()).substr(0, kRenderer.size()) != kRenderer;
    if (damaged)
        return RememberedRenderer::None;
    // The rest must be exactly a name and its newline, so a missing newline or trailing bytes
    // count as damage. A well-formed file with another key gives None with `damaged` left false,
    // and no error is logged.
    for (RememberedRenderer choice : {RememberedRenderer::OpenGl, RememberedRenderer::Software})
        if (text.substr(nameAt) == std::string(nameOf(choice)) + "\n")
            return found == key ? choice : RememberedRenderer::None;
    damaged = true;
    return RememberedRenderer::None;
}

} // namespace

GraphicsDevices graphicsDevices(const fs::path& dev, const fs::path& sys)
{
    std::vector<std::string> lines;
    for (const std::string& name : entryNames(dev / "dri"))
        if (name.starts_with("card") || name.starts_with("renderD"))
            lines.push_back("dri/" + name + " " + drmDriver(sys, name));
    for (const std::string& name : entryNames(dev))
        if (std::any_of(kOwnNodePrefixes.begin(), kOwnNodePrefixes.end(),
                        [&](std::string_view prefix) { return name.starts_with(prefix); }))
            lines.push_back(name);
    GraphicsDevices devices;
    devices.any = !lines.empty();
    devices.fingerprint = sortedLines(std::move(lines));
    return devices;
}

GraphicsSetup currentGraphicsSetup(std::string videoDriver, std::string sdlVersion)
{
    GraphicsSetup setup;
    setup.videoDriver = std::move(videoDriver);
    // An unset variable becomes an empty string, since a std::string cannot be made from null;
    // unset and empty displays therefore give the same key.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    setup.x11Display = x11 ? x11 : "";
    setup.waylandDisplay = wayland ? wayland : "";
    setup.sdlVersion = std::move(sdlVersion);
    setup.system = systemLine();
    setup.environment = environmentLines();
    setup.devices = graphicsDevices();
    return setup;
}

std::string setupKey(const GraphicsSetup& setup)
{
    std::uint64_t hash = fnv1a(kFormatLine);
    // A separator byte goes in before each part, so that moving text from one part to the next
    // changes what is hashed: displays "a" and "bc" are not the same input as "ab" and "c".
    for (const std::string* part :
         {&setup.videoDriver, &setup.x11Display, &setup.waylandDisplay, &setup.sdlVersion, &setup.system,
          &setup.environment, &setup.devices.fingerprint})
        hash = fnv1a(*part, fnv1a("\x1f", hash));
    // Sixteen digits and the terminating zero. Zero padding keeps the length fixed, and
    // parseChoice finds the renderer's name by that length.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

bool openGlRunsOnlyOnTheCpu(const GraphicsSetup& setup)
{
    // Other video drivers and remote X displays give false, because missing device nodes on this
    // machine do not show where their OpenGL is drawn.
    const bool local =
        (setup.videoDriver == "x11" && isLocalX11Display(setup.x11Display)) || setup.videoDriver == "wayland";
    return local && !setup.devices.any &&
           setup.environment.find("LIBGL_ALWAYS_INDIRECT=") == std::string::npos;
}

RememberedRenderer readRememberedRenderer(const fs::path& file, std::string_view key)
{
    std::string text, reason;
    switch (readSmallFile(file, text, reason))
    {
    case FileState::Missing:
        return RememberedRenderer::None;
    case FileState::Unreadable:
        log::error("remembered renderer " + file.string() + " is not used: " + reason);
        return RememberedRenderer::None;
    case FileState::Read:
        break;
    }
    bool damaged = false;
    RememberedRenderer choice = parseChoice(text, key, damaged);
    if (damaged)
        log::error("remembered renderer " + file.string() + " is damaged; the renderer is chosen again");
    return choice;
}

void rememberRenderer(const fs::path& file, std::string_view key, RememberedRenderer choice)
{
    if (choice == RememberedRenderer::None)
        return;
    const std::string text = fileText(key, choice);
    std::string found, reason;
    // A start that remembered OpenGL comes through here again with the same outcome; comparing
    // first spares it the write and the syncs.
    if (readSmallFile(file, found, reason) == FileState::Read && found == text)
        return;
    auto failed = [&](const std::string& what)
    { log::info("the renderer choice is not remembered: " + what); };
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec)
        return failed("cannot create " + file.parent_path().string() + ": " + ec.message());
    removeStaleTemporaries(file.parent_path(), kTemporaryLead);
    // The text is written under another name first and only then renamed, so `file` holds either
    // its old content or the whole new text. The folder is synced last because the rename is a
    // change to the folder.
    fs::path temporary = temporaryFileFor(file, kTemporaryLead);
    if (std::string failure = writeNewFileSynced(temporary, text); !failure.empty())
        return failed("cannot write " + temporary.string() + ": " + failure);
    fs::rename(temporary, file, ec);
    if (ec)
    {
        fs::remove(temporary, ec);
        return failed("cannot rename " + temporary.string() + " to " + file.string() + ": " + ec.message());
    }
    syncFolder(file.parent_path());
}

RendererPlan planRenderer(RendererRequest request, const GraphicsSetup& setup, const fs::path& memory)
{
    RendererPlan plan;
    switch (request)
    {
    case RendererRequest::Software:
        plan.tryOpenGl = false;
        return plan;
    case RendererRequest::OpenGl:
        break;
    case RendererRequest::Auto:
        plan.basis = ChoiceBasis::Tried;
        if (openGlRunsOnlyOnTheCpu(setup))
        {
            plan.basis = ChoiceBasis::NoGraphicsDevice;
            plan.tryOpenGl = false;
            return plan;
        }
        break;
    }
    // With no memory file the key stays empty, which is what keeps settleRenderer from writing.
    // The early returns above leave it empty too, as OpenGL is not tried there.
    if (memory.empty())
        return plan;
    plan.key = setupKey(setup);
    if (request == RendererRequest::Auto)
        plan.remembered = readRememberedRenderer(memory, plan.key);
    // A remembered OpenGL leaves the plan unchanged, as the accelerated renderer has to be made
    // anyway; settleRenderer reports it as remembered once the outcome agrees.
    if (plan.remembered == RememberedRenderer::Software)
    {
        plan.basis = ChoiceBasis::Remembered;
        plan.tryOpenGl = false;
    }
    return plan;
}

ChoiceBasis settleRenderer(const RendererPlan& plan, const fs::path& memory, std::string_view driver,
                           std::string_view glRenderer)
{
    const bool software = choosesSoftwareRenderer(RendererRequest::Auto, driver, glRenderer);
    if (!plan.key.empty())
        rememberRenderer(memory, plan.key,
                         software ? RememberedRenderer::Software : RememberedRenderer::OpenGl);
    // If OpenGL was remembered but now counts as software, that new outcome has just been handed
    // to rememberRenderer and the basis stays Tried.
    return plan.remembered == RememberedRenderer::OpenGl && !software ? ChoiceBasis::Remembered : plan.basis;
}

} // namespace engine
