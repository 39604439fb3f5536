// The floor of the benchmarks: a bare SDL2 program that opens the game's window with the game's renderer
// (headless: SDL's dummy video driver and the software renderer on an off-screen surface, as the game
// does) and presents frames. With a sprite list it rasterises those SVG sprites once at the listed
// texture sizes and keeps them (--load), or draws the listed frames (--draw, over again when it draws
// more frames than the list holds) the way the fastest correct SDL program would: each picture
// rasterised once at the size it is shown at, upright ones copied to whole-pixel rectangles without
// scaling or filtering (cut into tiles no larger than the renderer's largest texture), opaque ones
// unblended unless tinted translucent, every texture in the frame's channel order (SDL's fast blending
// and copying paths), each inside its clip, turned ones as the game turns them: at angles in
// quarter-degree steps, through a turned texture made the first time the turn (picture, angle,
// whole-pixel size, mirroring) is drawn and copied as it is after. The turns a list names ahead (those
// the game drew before its measured frames) are made before the first frame; a turn new to the listed
// frames is made in the frame that first draws it, as the game must. It writes the same frame-times
// file as the game (frame, wall ms, process CPU ms, main-thread CPU ms, end of the frame in microseconds
// since the epoch), and headless it can save its last frame (--save-last) to be looked at beside the
// game's.
//
// With --picture FILE its frames show a picture the game kept between runs (the game's kept-picture file:
// a 40-byte header, then the RGBA rows) centred in the window at its own size, as the game's first frame
// shows the splash's background: the file is read in one read straight into a streaming texture's
// memory in the frame's channel order, red and blue swapped there, and copied unblended when the header
// says it is opaque.
//
// Sprite list lines: NAME TEXTURE_W TEXTURE_H X Y W H ANGLE [mirrored] [tint=RRGGBBAA] [clip=X,Y,W,H]
// (screen pixels from the top-left, degrees; W and H 0 in --load lists); a name with no
// data/sprites/NAME.svg (a camera picture, a photo) gets an opaque grey picture of that size. A line
// "frame" starts each frame of a list of frames (a list without one is one frame), and the lines after
// a line "ahead", before the first frame, are the turns made ahead.
#include "engine/render/SvgStretch.h"

#include <SDL.h>
#include <SDL_image.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace
{

struct Options
{
    bool headless = false;
    int width = 1280;
    int height = 720;
    int frames = 1;
    std::string frameTimes;
    std::string spriteList;
    bool draw = false;
    std::string content = ".";
    /// The window's renderer: "gl" (SDL's accelerated renderer, vsync) or "software" (SDL's own).
    std::string renderer = "gl";
    /// A kept picture shown centred in every frame (empty: none).
    std::string picture;
    /// Where the last frame is saved as BMP, headless (empty: nowhere), to be looked at beside the game's.
    std::string saveLast;
};

/// One sprite of a list, drawn where the game drew it.
struct Listed
{
    std::string name;
    int textureWidth = 0, textureHeight = 0;
    SDL_FRect target{};
    double angle = 0;
    /// Flipped top to bottom before it is turned, as SDL's copy flips.
    bool mirrored = false;
    SDL_Color tint{255, 255, 255, 255};
    /// Drawn only inside this rectangle (frame pixels) when it has one.
    bool clipped = false;
    SDL_Rect clip{};

    bool upright() const { return angle == 0 && !mirrored; }
};

/// A sprite list: the sprites whose turns the game drew before the listed frames (made ahead, not
/// drawn), and the frames, each its sprites in drawing order.
struct SpriteList
{
    std::vector<Listed> ahead;
    std::vector<std::vector<Listed>> frames;
};

/// A picture rasterised once at the size it is shown at, in tiles no larger than the renderer's largest
/// texture when it is upright (one texture when it fits, or when it is turned); each opaque upright tile
/// is copied unblended.
struct Picture
{
    struct Tile
    {
        SDL_Texture* texture;
        /// The tile's part of the shown picture, from its top-left.
        SDL_Rect part;
        /// Opaque: copied unblended unless tinted translucent.
        bool opaque;
        /// The tint and blending last set on the texture.
        SDL_Color tint{255, 255, 255, 255};
        SDL_BlendMode blend;
    };
    std::vector<Tile> tiles;
};

/// A picture turned once into a texture of its own with transparent margins, copied as it is while
/// the turn stays.
struct TurnedPicture
{
    SDL_Texture* texture = nullptr;
    int marginX = 0, marginY = 0;
};

struct FrameTime
{
    double wallMs;
    double cpuMs;
    double mainCpuMs;
    long long endUnixMicros;
};

void usage()
{
    std::fputs("Usage: ravlo_bare [--headless] [--window WxH] [--renderer gl|software] [--frames N]\n"
               "                  [--frame-times FILE] [--load LIST | --draw LIST] [--content DIR]\n"
               "                  [--picture KEPT_FILE] [--save-last FILE.bmp]\n",
               stderr);
}

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--headless")
            options.headless = true;
        else if (arg == "--window" && hasValue)
        {
            if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2)
                return false;
        }
        else if (arg == "--frames" && hasValue)
            options.frames = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--frame-times" && hasValue)
            options.frameTimes = argv[++i];
        else if ((arg == "--load" || arg == "--draw") && hasValue)
        {
            options.spriteList = argv[++i];
            options.draw = arg == "--draw";
        }
        else if (arg == "--content" && hasValue)
            options.content = argv[++i];
        else if (arg == "--picture" && hasValue)
            options.picture = argv[++i];
        else if (arg == "--save-last" && hasValue)
            options.saveLast = argv[++i];
        else if (arg == "--renderer" && hasValue)
        {
            options.renderer = argv[++i];
            if (options.renderer != "gl" && options.renderer != "software")
                return false;
        }
        else
            return false;
    }
    return true;
}

/// The optional words after a sprite's numbers: "mirrored", "tint=RRGGBBAA", "clip=X,Y,W,H".
bool readOptions(std::istringstream& words, Listed& entry)
{
    for (std::string word; words >> word;)
    {
        unsigned rgba = 0;
        if (word == "mirrored")
            entry.mirrored = true;
        else if (std::sscanf(word.c_str(), "tint=%8x", &rgba) == 1)
            entry.tint = {static_cast<Uint8>(rgba >> 24), static_cast<Uint8>(rgba >> 16),
                          static_cast<Uint8>(rgba >> 8), static_cast<Uint8>(rgba)};
        else if (std::sscanf(word.c_str(), "clip=%d,%d,%d,%d", &entry.clip.x, &entry.clip.y, &entry.clip.w,
                             &entry.clip.h) == 4)
            entry.clipped = true;
        else
            return false;
    }
    return true;
}

/// Reads a sprite list; a list without "frame" lines is one frame. Damaged lines are left out.
SpriteList readList(const std::string& file)
{
    SpriteList list;
    std::vector<Listed>* section = nullptr;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        if (line == "ahead" || line == "frame")
        {
            section = line == "ahead" ? &list.ahead : &list.frames.emplace_back();
            continue;
        }
        std::istringstream words(line);
        Listed entry;
        words >> entry.name >> entry.textureWidth >> entry.textureHeight >> entry.target.x >>
            entry.target.y >> entry.target.w >> entry.target.h >> entry.angle;
        if (!words || entry.textureWidth <= 0 || entry.textureHeight <= 0 || !readOptions(words, entry))
            continue;
        if (!section)
            section = &list.frames.emplace_back();
        section->push_back(entry);
    }
    return list;
}

/// The size a listed sprite is shown at, in whole pixels.
SDL_Rect shownRect(const Listed& entry)
{
    auto whole = [](float v) { return static_cast<int>(std::lround(v)); };
    if (entry.target.w <= 0 || entry.target.h <= 0)
        return {0, 0, entry.textureWidth, entry.textureHeight};
    return {whole(entry.target.x), whole(entry.target.y), std::max(1, whole(entry.target.w)),
            std::max(1, whole(entry.target.h))};
}

bool opaque(const SDL_Surface* surface)
{
    for (int y = 0; y < surface->h; ++y)
    {
        const auto* row =
            static_cast<const Uint8*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch;
        for (int x = 0; x < surface->w; ++x)
            if (row[x * 4 + 3] != 255)
                return false;
    }
    return true;
}

/// The sprite rasterised once at the size it is shown at (its SVG stretched to that size), in RGBA.
SDL_Surface* rasterise(const std::string& content, const Listed& entry)
{
    SDL_Rect shown = shownRect(entry);
    SDL_Surface* surface = nullptr;
    std::ifstream in(content + "/data/sprites/" + entry.name + ".svg", std::ios::binary);
    std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string stretched = svg.empty() ? "" : engine::svgStretchedTo(svg, shown.w, shown.h);
    if (SDL_RWops* file = stretched.empty()
                              ? nullptr
                              : SDL_RWFromConstMem(stretched.data(), static_cast<int>(stretched.size())))
    {
        surface = IMG_LoadSizedSVG_RW(file, shown.w, shown.h);
        SDL_RWclose(file);
    }
    if (surface)
    {
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        surface = rgba;
    }
    if (!surface &&
        (surface = SDL_CreateRGBSurfaceWithFormat(0, shown.w, shown.h, 32, SDL_PIXELFORMAT_RGBA32)))
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 128, 128, 128, 255));
    return surface;
}

/// The texture formats in the frame's channel order, with alpha and without, which SDL's software
/// blitter blends and copies fastest.
struct Formats
{
    Uint32 alpha = SDL_PIXELFORMAT_ARGB8888;
    Uint32 opaque = SDL_PIXELFORMAT_RGB888;
};

Formats formatsFor(Uint32 frame)
{
    if (frame == SDL_PIXELFORMAT_BGR888 || frame == SDL_PIXELFORMAT_ABGR8888)
        return {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_BGR888};
    return {};
}

/// A texture of part of the picture, as the fastest correct program makes it: in the frame's channel
/// order, an opaque upright one without alpha, and no filtering but for a turned picture.
Picture::Tile uploadPart(SDL_Renderer* renderer, Formats formats, SDL_Surface* picture, SDL_Rect part,
                         bool upright)
{
    Picture::Tile tile{nullptr, part, false, {255, 255, 255, 255}, SDL_BLENDMODE_BLEND};
    SDL_Surface* cut = SDL_CreateRGBSurfaceWithFormat(0, part.w, part.h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!cut)
        return tile;
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(picture, &part, cut, nullptr);
    tile.opaque = upright && opaque(cut);
    const Uint32 format = tile.opaque ? formats.opaque : formats.alpha;
    SDL_Surface* upload = SDL_ConvertSurfaceFormat(cut, format, 0);
    tile.texture =
        upload ? SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, part.w, part.h) : nullptr;
    if (tile.texture)
        SDL_UpdateTexture(tile.texture, nullptr, upload->pixels, upload->pitch);
    SDL_FreeSurface(upload);
    SDL_FreeSurface(cut);
    if (tile.texture)
    {
        tile.blend = tile.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        SDL_SetTextureBlendMode(tile.texture, tile.blend);
        SDL_SetTextureScaleMode(tile.texture, upright ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    }
    return tile;
}

/// The renderer's largest texture side; SDL's software renderer names none, and the game keeps to 4096
/// there, as a program must that runs on any renderer.
int largestTexture(SDL_Renderer* renderer)
{
    SDL_RendererInfo info;
    int largest = SDL_GetRendererInfo(renderer, &info) == 0
                      ? std::min(info.max_texture_width, info.max_texture_height)
                      : 0;
    return largest > 0 ? largest : 4096;
}

/// Turned pictures are drawn at angles in steps of this many degrees, as the game draws them.
constexpr double kTurnStep = 0.25;

/// The tint and blending of a draw on a tile, set on its texture when they change: an opaque tile is
/// copied unblended unless it is drawn translucent.
void tintTile(Picture::Tile& tile, SDL_Color tint)
{
    const SDL_BlendMode blend = tile.opaque && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    if (tint.r != tile.tint.r || tint.g != tile.tint.g || tint.b != tile.tint.b)
        SDL_SetTextureColorMod(tile.texture, tint.r, tint.g, tint.b);
    if (tint.a != tile.tint.a)
        SDL_SetTextureAlphaMod(tile.texture, tint.a);
    if (blend != tile.blend)
        SDL_SetTextureBlendMode(tile.texture, blend);
    tile.tint = tint;
    tile.blend = blend;
}

/// Draws the listed frames the fastest correct way: every picture rasterised once at the size it is
/// shown at, and every turn of a picture made once into a texture of its own (the first time it is
/// drawn, or ahead for the turns the game drew before the listed frames), kept as long as the program
/// runs. Owns its textures.
class Floor
{
  public:
    Floor(SDL_Renderer* renderer, Formats formats, std::string content)
        : renderer_(renderer), formats_(formats), content_(std::move(content))
    {
    }
    ~Floor()
    {
        for (auto& [key, picture] : pictures_)
            for (const Picture::Tile& tile : picture.tiles)
                SDL_DestroyTexture(tile.texture);
        for (auto& [key, turned] : turned_)
            if (turned.texture)
                SDL_DestroyTexture(turned.texture);
    }
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    /// Rasterises every listed picture, and turns the pictures listed ahead.
    void makeAhead(std::vector<Listed>& ahead, std::vector<std::vector<Listed>>& frames)
    {
        for (std::vector<Listed>& frame : frames)
            for (Listed& entry : frame)
                pictureOf(entry);
        for (Listed& entry : ahead)
            if (Picture& picture = pictureOf(entry); !entry.upright() && !picture.tiles.empty())
                turnedOf(entry, picture.tiles.front());
    }

    void draw(std::vector<Listed>& frame)
    {
        for (Listed& entry : frame)
        {
            clipTo(entry);
            Picture& picture = pictureOf(entry);
            const SDL_Rect shown = shownRect(entry);
            for (Picture::Tile& tile : picture.tiles)
                if (entry.upright())
                {
                    tintTile(tile, entry.tint);
                    SDL_Rect placed{shown.x + tile.part.x, shown.y + tile.part.y, tile.part.w, tile.part.h};
                    SDL_RenderCopy(renderer_, tile.texture, nullptr, &placed);
                }
                else
                    copyTurned(entry, tile);
        }
        clipped_ = false;
        SDL_RenderSetClipRect(renderer_, nullptr);
    }

  private:
    /// A picture is its sprite at a shown size, upright or turned.
    using PictureKey = std::tuple<std::string, int, int, bool>;
    /// A turn is the picture, its whole-pixel size, its angle step and its mirroring.
    using TurnKey = std::tuple<const Picture*, int, int, long, bool>;

    Picture& pictureOf(const Listed& entry)
    {
        const SDL_Rect shown = shownRect(entry);
        auto [at, added] = pictures_.try_emplace({entry.name, shown.w, shown.h, entry.upright()});
        if (added)
            at->second.tiles = tilesOf(entry);
        return at->second;
    }

    /// The sprite's tiles: its picture cut at multiples of the largest texture side when upright.
    std::vector<Picture::Tile> tilesOf(const Listed& entry)
    {
        SDL_Surface* picture = rasterise(content_, entry);
        if (!picture)
            return {};
        const bool upright = entry.upright();
        const int limit = upright ? largestTexture(renderer_) : std::max(picture->w, picture->h);
        std::vector<Picture::Tile> tiles;
        for (int y = 0; y < picture->h; y += limit)
            for (int x = 0; x < picture->w; x += limit)
            {
                SDL_Rect part{x, y, std::min(limit, picture->w - x), std::min(limit, picture->h - y)};
                if (Picture::Tile tile = uploadPart(renderer_, formats_, picture, part, upright);
                    tile.texture)
                    tiles.push_back(tile);
            }
        SDL_FreeSurface(picture);
        return tiles;
    }

    static double degreesOf(const Listed& entry) { return std::round(entry.angle / kTurnStep) * kTurnStep; }

    /// The picture's texture turned as the entry is, made when the turn is new (null texture when it
    /// cannot be made).
    const TurnedPicture& turnedOf(const Listed& entry, const Picture::Tile& tile)
    {
        const double degrees = degreesOf(entry);
        const int w = static_cast<int>(entry.target.w), h = static_cast<int>(entry.target.h);
        auto [at, added] =
            turned_.try_emplace({&pictureOf(entry), w, h, std::lround(degrees / kTurnStep), entry.mirrored});
        if (added)
            at->second = turnInto(tile.texture, degrees, entry.mirrored, w, h);
        return at->second;
    }

    /// The picture turned on transparent pixels in a texture with margins as wide on both sides.
    TurnedPicture turnInto(SDL_Texture* texture, double degrees, bool mirrored, int w, int h)
    {
        const double radians = degrees * M_PI / 180.0;
        const double c = std::abs(std::cos(radians)), s = std::abs(std::sin(radians));
        TurnedPicture turned{nullptr, static_cast<int>(std::ceil((w * c + h * s - w) / 2)) + 2,
                             static_cast<int>(std::ceil((w * s + h * c - h) / 2)) + 2};
        turned.texture = SDL_CreateTexture(renderer_, formats_.alpha, SDL_TEXTUREACCESS_TARGET,
                                           w + 2 * turned.marginX, h + 2 * turned.marginY);
        if (!turned.texture)
            return turned;
        SDL_SetRenderTarget(renderer_, turned.texture);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        SDL_BlendMode mode;
        SDL_GetTextureBlendMode(texture, &mode);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_FRect drawn{static_cast<float>(turned.marginX), static_cast<float>(turned.marginY),
                        static_cast<float>(w), static_cast<float>(h)};
        SDL_RenderCopyExF(renderer_, texture, nullptr, &drawn, degrees, nullptr,
                          mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
        SDL_SetTextureBlendMode(texture, mode);
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_SetTextureBlendMode(turned.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(turned.texture, SDL_ScaleModeNearest);
        if (clipped_)
            SDL_RenderSetClipRect(renderer_, &clip_);
        return turned;
    }

    /// Copies a turned picture through its turned texture, placed where SDL's rotating copy would put
    /// it (SDL truncates the rectangle); turned on the spot when that texture cannot be made.
    void copyTurned(const Listed& entry, const Picture::Tile& tile)
    {
        const TurnedPicture& turned = turnedOf(entry, tile);
        if (!turned.texture)
        {
            SDL_RenderCopyExF(renderer_, tile.texture, nullptr, &entry.target, degreesOf(entry), nullptr,
                              entry.mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
            return;
        }
        SDL_SetTextureColorMod(turned.texture, entry.tint.r, entry.tint.g, entry.tint.b);
        SDL_SetTextureAlphaMod(turned.texture, entry.tint.a);
        const int w = static_cast<int>(entry.target.w), h = static_cast<int>(entry.target.h);
        SDL_Rect placed{static_cast<int>(entry.target.x) - turned.marginX,
                        static_cast<int>(entry.target.y) - turned.marginY, w + 2 * turned.marginX,
                        h + 2 * turned.marginY};
        SDL_RenderCopy(renderer_, turned.texture, nullptr, &placed);
    }

    void clipTo(const Listed& entry)
    {
        if (entry.clipped == clipped_ && (!clipped_ || SDL_RectEquals(&entry.clip, &clip_)))
            return;
        clipped_ = entry.clipped;
        clip_ = entry.clip;
        SDL_RenderSetClipRect(renderer_, clipped_ ? &clip_ : nullptr);
    }

    SDL_Renderer* renderer_;
    Formats formats_;
    std::string content_;
    std::map<PictureKey, Picture> pictures_;
    std::map<TurnKey, TurnedPicture> turned_;
    bool clipped_ = false;
    SDL_Rect clip_{};
};

/// A picture read from a kept-picture file, and where it is shown.
struct KeptShown
{
    SDL_Texture* texture = nullptr;
    SDL_Rect placed{};
};

/// The kept-picture file's header (the fields the bare program needs, at their offsets).
struct KeptHeader
{
    char magic[8];
    Uint64 textHash;
    Uint32 textLength, width, height, flags;
    Uint64 pixelHash;
};
static_assert(sizeof(KeptHeader) == 40);

/// Reads `length` bytes at `offset` whole; false on a short read or an error.
bool readWhole(int fd, void* into, size_t length, off_t offset)
{
    auto* at = static_cast<char*>(into);
    while (length > 0)
    {
        ssize_t n = ::pread(fd, at, length, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        length -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

/// RGBA bytes of a little-endian machine turned into the frame's XRGB or ARGB words, in place.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx2", "ssse3", "default")))
#endif
void swapRedAndBlue(Uint8* pixels, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        Uint32 word;
        std::memcpy(&word, pixels + i * 4, 4);
        word = (word & 0xff00ff00u) | ((word & 0xffu) << 16) | ((word >> 16) & 0xffu);
        std::memcpy(pixels + i * 4, &word, 4);
    }
}

/// The kept picture in FILE as a texture centred in a window of width × height; null texture (with a
/// line on stderr) when the file is not a whole kept picture. The texture takes the frame's channel
/// order (SDL copies it without converting every frame); the file's RGBA rows are read straight into its
/// memory and turned there.
KeptShown readKept(SDL_Renderer* renderer, Formats formats, const std::string& file, int width, int height)
{
    KeptShown shown;
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    KeptHeader header{};
    struct stat status
    {
    };
    const bool whole =
        fd >= 0 && ::fstat(fd, &status) == 0 && readWhole(fd, &header, sizeof header, 0) &&
        std::memcmp(header.magic, "RVLPIX02", 8) == 0 && header.width > 0 && header.height > 0 &&
        static_cast<Uint64>(status.st_size) == sizeof header + Uint64{header.width} * header.height * 4;
    const bool opaque = (header.flags & 1) != 0;
    const Uint32 format = SDL_BYTEORDER == SDL_LIL_ENDIAN ? (opaque ? formats.opaque : formats.alpha)
                                                          : Uint32{SDL_PIXELFORMAT_RGBA32};
    const int w = static_cast<int>(header.width), h = static_cast<int>(header.height);
    const size_t row = size_t{header.width} * 4;
    shown.texture = whole ? SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, w, h) : nullptr;
    void* pixels = nullptr;
    int pitch = 0;
    bool read = shown.texture && SDL_LockTexture(shown.texture, nullptr, &pixels, &pitch) == 0;
    if (read && pitch == w * 4)
        read = readWhole(fd, pixels, row * header.height, sizeof header);
    else
        for (int y = 0; read && y < h; ++y)
            read = readWhole(fd, static_cast<char*>(pixels) + static_cast<ptrdiff_t>(y) * pitch, row,
                             static_cast<off_t>(sizeof header + row * static_cast<size_t>(y)));
    const bool turned = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
    if (read && turned)
        for (int y = 0; y < h; ++y)
            swapRedAndBlue(static_cast<Uint8*>(pixels) + static_cast<ptrdiff_t>(y) * pitch,
                           size_t{header.width});
    if (shown.texture && pixels)
        SDL_UnlockTexture(shown.texture);
    if (fd >= 0)
        ::close(fd);
    if (!read)
    {
        std::fprintf(stderr, "kept picture %s could not be read\n", file.c_str());
        if (shown.texture)
            SDL_DestroyTexture(shown.texture);
        return {};
    }
    SDL_SetTextureBlendMode(shown.texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(shown.texture, SDL_ScaleModeNearest);
    shown.placed = {(width - w) / 2, (height - h) / 2, w, h};
    return shown;
}

long long unixMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

double cpuMillis()
{
    return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

double threadCpuMillis()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options))
    {
        usage();
        return 2;
    }
    if (options.headless)
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        std::fprintf(stderr, "video start failed: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (options.headless)
    {
        // The game's headless frame is the dummy driver's window picture, which is XRGB.
        surface =
            SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32, SDL_PIXELFORMAT_RGB888);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    }
    else
    {
        window = SDL_CreateWindow("Ravlo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                  options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        // Frames shown through the window system's picture, not an OpenGL texture SDL would test for first.
        if (window && options.renderer == "software" && SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0"))
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        else if (window)
            renderer = SDL_CreateRenderer(window, -1,
                                          SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE |
                                              SDL_RENDERER_PRESENTVSYNC);
    }
    if (!renderer)
    {
        std::fprintf(stderr, "renderer could not be made: %s\n", SDL_GetError());
        return 1;
    }

    const Formats formats = formatsFor(surface ? surface->format->format : SDL_GetWindowPixelFormat(window));
    SpriteList list = options.spriteList.empty() ? SpriteList{} : readList(options.spriteList);
    if (!options.draw)
        list.ahead.clear();
    auto floor = std::make_unique<Floor>(renderer, formats, options.content);
    floor->makeAhead(list.ahead, list.frames);

    KeptShown kept;
    if (!options.picture.empty() &&
        !(kept = readKept(renderer, formats, options.picture, options.width, options.height)).texture)
        return 1;

    std::vector<FrameTime> times;
    times.reserve(static_cast<size_t>(options.frames));
    // Under valgrind --tool=callgrind --instr-atstart=no only the frames are counted.
    CALLGRIND_START_INSTRUMENTATION;
    for (int frame = 0; frame < options.frames; ++frame)
    {
        auto wallStart = std::chrono::steady_clock::now();
        double cpuStart = cpuMillis();
        double mainCpuStart = threadCpuMillis();
        SDL_Event event;
        while (SDL_PollEvent(&event))
        {
        }
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        if (kept.texture)
            SDL_RenderCopy(renderer, kept.texture, nullptr, &kept.placed);
        if (options.draw && !list.frames.empty())
            floor->draw(list.frames[static_cast<size_t>(frame) % list.frames.size()]);
        SDL_RenderPresent(renderer);
        double wall =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
        times.push_back({wall, cpuMillis() - cpuStart, threadCpuMillis() - mainCpuStart, unixMicros()});
    }
    CALLGRIND_STOP_INSTRUMENTATION;

    if (!options.frameTimes.empty())
    {
        std::FILE* out = std::fopen(options.frameTimes.c_str(), "w");
        if (!out)
            return 1;
        std::fputs("# frame wall_ms cpu_ms main_thread_cpu_ms end_unix_us\n", out);
        for (size_t i = 0; i < times.size(); ++i)
            std::fprintf(out, "%zu %.4f %.4f %.4f %lld\n", i + 1, times[i].wallMs, times[i].cpuMs,
                         times[i].mainCpuMs, times[i].endUnixMicros);
        std::fclose(out);
    }
    floor.reset();
    if (surface && !options.saveLast.empty() && SDL_SaveBMP(surface, options.saveLast.c_str()) != 0)
        std::fprintf(stderr, "%s could not be saved: %s\n", options.saveLast.c_str(), SDL_GetError());
    if (kept.texture)
        SDL_DestroyTexture(kept.texture);
    SDL_DestroyRenderer(renderer);
    if (surface)
        SDL_FreeSurface(surface);
    if (window)
        SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
