// Renders the art set through SDL2_image's own SVG rasteriser, so the pictures show exactly what the
// game shows:
//   docs/art-sheet.png          every data/sprites/*.svg in a labelled grid
//   docs/art-preview-<who>.png  each character dressed in a few outfits, one room behind each (with its
//                               moving pieces where they rest)
//   data/camera_frames/room_<n>.png  the headless camera's frames: the rooms' photo backdrops, 320 x 180
// The previews are composed from the rig layers and area frames at the offsets listed in docs/art.md,
// and the outfits are taken from the four item lists, so a wrong offset or a missing sprite shows.
//
// Usage: contact_sheet [repository root]   (default: the current directory)

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// SVG user units in one world unit. At the previews' 54 pixels per world unit, a sprite 100 units
// wide covers 54 pixels.
constexpr float unitsPerWorld = 100.0f;

struct SurfaceDeleter
{
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A file that cannot be opened gives an empty string. The callers then find no viewBox, no items
// or no layout rows in it.
std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/// The viewBox size of an SVG file in user units; nullopt when it has none.
std::optional<SDL_FPoint> viewBoxSize(const std::string& text)
{
    // The four numbers are the left edge, top edge, width and height. Only the first two may be
    // negative, and only the last two are used: "0 0 40 20" gives 40 by 20.
    static const std::regex viewBox(
        R"(viewBox="\s*([-0-9.]+)[ ,]+([-0-9.]+)[ ,]+([0-9.]+)[ ,]+([0-9.]+)\s*")");
    std::smatch m;
    if (!std::regex_search(text, m, viewBox))
    {
        return std::nullopt;
    }
    return SDL_FPoint{std::stof(m[3]), std::stof(m[4])};
}

/// Rasterises an SVG file at `pixelsPerUnit` pixels per SVG user unit.
Surface rasterise(const fs::path& path, float pixelsPerUnit, SDL_FPoint* sizeOut = nullptr)
{
    std::string text = readText(path);
    std::optional<SDL_FPoint> size = viewBoxSize(text);
    if (!size)
    {
        return nullptr;
    }
    // Filled in before the picture is loaded, so the size is set even if the loading then fails.
    if (sizeOut != nullptr)
    {
        *sizeOut = *size;
    }
    // Rounds to the nearest pixel: 40 units at 0.54 are 21.6, which becomes 22. The minimum of 1
    // matters because SDL_image takes a 0 as a request to work out that side itself.
    int w = std::max(1, static_cast<int>(size->x * pixelsPerUnit + 0.5f));
    int h = std::max(1, static_cast<int>(size->y * pixelsPerUnit + 0.5f));
    // The stream reads straight from the string's memory without copying it, so text must live
    // until the stream is closed. Loading does not close the stream, hence the call below.
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    Surface picture(IMG_LoadSizedSVG_RW(rw, w, h));
    SDL_RWclose(rw);
    return picture;
}

// A 3x5 pixel font for labels: lower-case letters, digits and "_-.".
const char* glyph(char c)
{
    // Each string holds 15 cells, five rows of three from the top down, with '#' for ink. The 'l'
    // is four rows of "#.." and then "###".
    static const std::map<char, const char*> glyphs = {
        {'a', ".#.#.#####.##.#"}, {'b', "##.#.###.#.###."}, {'c', ".###..#..#...##"},
        {'d', "##.#.##.##.###."}, {'e', "####..##.#..###"}, {'f', "####..##.#..#.."},
        {'g', ".###..#.##.#.##"}, {'h', "#.##.#####.##.#"}, {'i', "###.#..#..#.###"},
        {'j', "..#..#..##.#.#."}, {'k', "#.##.###.#.##.#"}, {'l', "#..#..#..#..###"},
        {'m', "#.########.##.#"}, {'n', "##.#.##.##.##.#"}, {'o', ".#.#.##.##.#.#."},
        {'p', "##.#.###.#..#.."}, {'q', ".#.#.##.###..##"}, {'r', "##.#.###.#.##.#"},
        {'s', ".###...#...###."}, {'t', "###.#..#..#..#."}, {'u', "#.##.##.##.####"},
        {'v', "#.##.##.##.#.#."}, {'w', "#.##.########.#"}, {'x', "#.##.#.#.#.##.#"},
        {'y', "#.##.#.#..#..#."}, {'z', "###..#.#.#..###"}, {'0', "####.##.##.####"},
        {'1', ".#.##..#..#.###"}, {'2', "##...#.#.#..###"}, {'3', "##...#.#...###."},
        {'4', "#.##.####..#..#"}, {'5', "####..##...###."}, {'6', ".###..####.####"},
        {'7', "###..#.#..#..#."}, {'8', "####.#####.####"}, {'9', "####.####..###."},
        {'_', "............###"}, {'-', "......###......"}, {'.', ".............#."}};
    auto it = glyphs.find(c);
    return it == glyphs.end() ? nullptr : it->second;
}

void fillRect(SDL_Surface* target, int x, int y, int w, int h, Uint32 colour)
{
    SDL_Rect r{x, y, w, h};
    SDL_FillRect(target, &r, colour);
}

// Each character moves the pen by four font pixels, three for the glyph and one for the gap. A
// character without a glyph, such as an upper-case letter, leaves a blank of the same width.
void drawLabel(SDL_Surface* target, int x, int y, const std::string& text, int pixel, Uint32 colour)
{
    for (char c : text)
    {
        const char* g = glyph(c);
        if (g != nullptr)
        {
            for (int i = 0; i < 15; ++i)
            {
                if (g[i] == '#')
                {
                    // The remainder by 3 is the column and the quotient is the row: cell 7 is
                    // column 1, row 2.
                    fillRect(target, x + i % 3 * pixel, y + i / 3 * pixel, pixel, pixel, colour);
                }
            }
        }
        x += 4 * pixel;
    }
}

void blitCentred(SDL_Surface* sprite, SDL_Surface* target, int cx, int cy)
{
    SDL_Rect dst{cx - sprite->w / 2, cy - sprite->h / 2, sprite->w, sprite->h};
    // Blending lets whatever is already on the target show through the transparent parts of the
    // sprite.
    SDL_SetSurfaceBlendMode(sprite, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(sprite, nullptr, target, &dst);
}

Surface newCanvas(int w, int h, Uint8 r, Uint8 g, Uint8 b)
{
    // The format has an alpha channel, and SDL_MapRGB sets it to opaque, so the canvas starts
    // fully covered.
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_FillRect(s.get(), nullptr, SDL_MapRGB(s->format, r, g, b));
    return s;
}

// A sprite without a viewBox is reported and leaves its cell without picture or label. One that
// cannot be rasterised ends the function at once, before the sheet is saved.
bool writeSheet(const fs::path& root)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(root / "data" / "sprites"))
    {
        // Only the last extension counts, so a file ending in .svg.zst is passed over.
        if (entry.path().extension() == ".svg")
        {
            files.push_back(entry.path());
        }
    }
    // The order of a directory listing is unspecified. Sorting keeps each sprite's place and
    // printed number the same from run to run.
    std::sort(files.begin(), files.end());
    constexpr int cell = 210;
    constexpr int labelHeight = 16;
    constexpr int columns = 12;
    // Rounds up so that a partly filled last row gets its space: 25 files need (25 + 11) / 12 = 3
    // rows.
    int rows = static_cast<int>((files.size() + columns - 1) / columns);
    Surface sheet = newCanvas(columns * cell, rows * (cell + labelHeight), 250, 246, 240);
    Uint32 checkA = SDL_MapRGB(sheet->format, 236, 232, 226);
    Uint32 ink = SDL_MapRGB(sheet->format, 91, 59, 59);
    for (size_t i = 0; i < files.size(); ++i)
    {
        int x = static_cast<int>(i % columns) * cell;
        int y = static_cast<int>(i / columns) * (cell + labelHeight);
        for (int cy = 0; cy < cell - 4; cy += 12)
        {
            // Odd rows start 12 pixels further right, and the step of 24 leaves every other square
            // in the canvas colour. The minimums trim the last squares to the 206-pixel field: one
            // starting at 204 is 2 pixels wide.
            for (int cx = (cy / 12) % 2 * 12; cx < cell - 4; cx += 24)
            {
                fillRect(sheet.get(), x + 2 + cx, y + 2 + cy, std::min(12, cell - 4 - cx),
                         std::min(12, cell - 4 - cy), checkA);
            }
        }
        std::optional<SDL_FPoint> size = viewBoxSize(readText(files[i]));
        if (!size)
        {
            std::fprintf(stderr, "no viewBox: %s\n", files[i].c_str());
            continue;
        }
        // Shrinks the longer side to 198 pixels but never enlarges: 396 units give a factor of
        // 0.5, while a sprite of 100 units stays at 1.
        float fit = std::min(1.0f, (cell - 12) / std::max(size->x, size->y));
        Surface sprite = rasterise(files[i], fit);
        if (!sprite)
        {
            std::fprintf(stderr, "cannot rasterise %s: %s\n", files[i].c_str(), IMG_GetError());
            return false;
        }
        blitCentred(sprite.get(), sheet.get(), x + cell / 2, y + cell / 2);
        drawLabel(sheet.get(), x + 4, y + cell + 2, files[i].stem().string(), 2, ink);
        std::printf("%4zu %s\n", i, files[i].stem().c_str());
    }
    return IMG_SavePNG(sheet.get(), (root / "docs" / "art-sheet.png").c_str()) == 0;
}

// Position in world units with y pointing up. Lower orders are drawn first, and rotation is in
// degrees, clockwise as SDL turns it.
struct Placement
{
    float x = 0;
    float y = 0;
    int order = 0;
    float rotation = 0;
};

// Splits a table row at its bars and trims spaces and backticks. The leading bar yields an empty
// cell 0, so the columns count from 1: "| a | b |" becomes "", "a", "b".
std::vector<std::string> cells(const std::string& line)
{
    std::vector<std::string> out;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, '|'))
    {
        size_t a = cell.find_first_not_of(" `");
        size_t b = cell.find_last_not_of(" `");
        out.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
    }
    return out;
}

/// One moving piece of a room where it rests: world position with the background centred on the origin.
struct RoomPiece
{
    std::string sprite;
    float x = 0;
    float y = 0;
    float scale = 1;
};

/// Layout read back from the manifest: rig layers by sprite name, areas by "<character>/<group>", the
/// rooms' moving pieces by background name.
struct Layout
{
    std::map<std::string, Placement> layers;
    std::map<std::string, Placement> areas;
    std::map<std::string, std::vector<RoomPiece>> roomLife;
};

/// A room piece from a "Room life" row: | room | sprite | (x, y) | scale |.
std::optional<RoomPiece> roomPiece(const std::vector<std::string>& c)
{
    // Five cells are the empty first one and the four columns. Requiring "bg" at the start also
    // drops the table's header and divider rows.
    if (c.size() < 5 || c[1].rfind("bg", 0) != 0)
    {
        return std::nullopt;
    }
    RoomPiece piece{c[2]};
    // sscanf returns how many numbers it read, so a cell with only one coordinate is refused.
    if (std::sscanf(c[3].c_str(), "(%f, %f)", &piece.x, &piece.y) != 2)
    {
        return std::nullopt;
    }
    piece.scale = std::stof(c[4]);
    return piece;
}

Layout readLayout(const fs::path& manifest)
{
    Layout layout;
    std::stringstream in(readText(manifest));
    std::string line;
    std::string section;
    while (std::getline(in, line))
    {
        // The space in the pattern keeps deeper headings out: a line starting with "###" does not
        // begin a new section.
        if (line.rfind("## ", 0) == 0)
        {
            section = line.substr(3);
            continue;
        }
        std::vector<std::string> c = cells(line);
        // Has to come before the general row check below, which asks for seven cells, while a room
        // row needs only five.
        if (section == "Room life")
        {
            if (std::optional<RoomPiece> piece = roomPiece(c))
            {
                // Pieces keep the order of their rows, which is also the order in which
                // writePreview draws them.
                layout.roomLife[c[1]].push_back(*piece);
            }
            continue;
        }
        // Passes over prose, divider rows and header rows, so that only data rows reach the number
        // parsing.
        if (c.size() < 7 || c[1].empty() || c[1][0] == '-' || c[1] == "sprite" || c[1] == "character")
        {
            continue;
        }
        // A row whose numbers cannot be parsed is skipped. The right side of each assignment is
        // evaluated first, so such a row adds no entry to the map. A repeated name replaces the
        // earlier one.
        try
        {
            if (section == "Rig layout")
            {
                layout.layers[c[1]] = {std::stof(c[3]), std::stof(c[4]), std::stoi(c[5]), std::stof(c[6])};
            }
            else if (section == "Body areas" && c.size() >= 8)
            {
                // The key is built the same way as in writePreview's lookup, for example
                // "ravlo/ust". The table has no rotation, so it is set to 0.
                layout.areas[c[1] + "/" + c[2]] = {std::stof(c[4]), std::stof(c[5]), std::stoi(c[6]), 0};
            }
        }
        catch (const std::exception&)
        {
        }
    }
    return layout;
}

struct ListItem
{
    std::string name;
    std::string group;
};

std::vector<ListItem> readItems(const fs::path& list)
{
    std::vector<ListItem> items;
    std::string text = readText(list);
    // The lazy middle part pairs each name with the nearest group after it. It is written [\s\S]
    // because a dot would stop at a line break.
    static const std::regex item(R"(<name>([^<]*)</name>[\s\S]*?<group>([^<]*)</group>)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), item); it != std::sregex_iterator(); ++it)
    {
        items.push_back({(*it)[1], (*it)[2]});
    }
    return items;
}

struct Drawn
{
    std::string sprite;
    Placement at;
};

// Draws four panels side by side, each with a room and an outfit. A missing sprite or area makes
// the result false, but the picture is still finished and saved, so the gap can be seen in it.
bool writePreview(const fs::path& root, const Layout& layout, const std::string& who,
                  const std::string& lists, float rootY)
{
    constexpr float ppu = 54.0f;
    constexpr float panelWidth = 9.0f;
    constexpr float panelHeight = 10.0f;
    constexpr int outfits = 4;
    const fs::path sprites = root / "data" / "sprites";
    std::vector<ListItem> items = readItems(root / "data" / (lists + "Left.xml"));
    std::vector<ListItem> right = readItems(root / "data" / (lists + "Right.xml"));
    items.insert(items.end(), right.begin(), right.end());
    // The map sorts the groups by name, so the choice of accessories below does not depend on the
    // order of the lists. Within a group, names from the left list come before those from the
    // right.
    std::map<std::string, std::vector<std::string>> byGroup;
    for (const ListItem& i : items)
    {
        byGroup[i.group].push_back(i.name);
    }
    int pw = static_cast<int>(panelWidth * ppu);
    int ph = static_cast<int>(panelHeight * ppu);
    Surface canvas = newCanvas(pw * outfits, ph, 255, 255, 255);
    // This renderer draws into the canvas's own pixels, so the canvas must outlive it.
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(canvas.get());
    if (renderer == nullptr)
    {
        return false;
    }
    // Draws one sprite centred on a world position within a panel. The scale only stretches the
    // target rectangle; the SVG is always rasterised at 0.54 pixels per unit.
    auto draw = [&](const std::string& name, float wx, float wy, float angle, int panel, float scale = 1)
    {
        SDL_FPoint size{};
        Surface s = rasterise(sprites / (name + ".svg"), ppu / unitsPerWorld, &size);
        if (!s)
        {
            std::fprintf(stderr, "missing sprite %s\n", name.c_str());
            return false;
        }
        SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s.get());
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        float w = size.x / unitsPerWorld * ppu * scale;
        float h = size.y / unitsPerWorld * ppu * scale;
        // The world origin is the panel's centre, and y is subtracted because screen rows grow
        // downwards. In panel 1, which starts at pixel 486, the point (1, 1) lands at 486 + 243 +
        // 54 = 783 across and 270 - 54 = 216 down.
        SDL_FRect dst{float(panel * pw) + float(pw) / 2.0f + wx * ppu - w / 2,
                      float(ph) / 2.0f - wy * ppu - h / 2, w, h};
        SDL_RenderCopyExF(renderer, t, nullptr, &dst, angle, nullptr, SDL_FLIP_NONE);
        SDL_DestroyTexture(t);
        return true;
    };
    const std::string prefix = who + "_";
    bool ok = true;
    for (int panel = 0; panel < outfits; ++panel)
    {
        // The clip keeps a sprite that is wider than its panel from spilling into the next one.
        SDL_Rect clip{panel * pw, 0, pw, ph};
        SDL_RenderSetClipRect(renderer, &clip);
        const std::string room = "bg" + std::to_string(panel + 1);
        ok &= draw(room, 0, 0, 0, panel);
        if (auto pieces = layout.roomLife.find(room); pieces != layout.roomLife.end())
        {
            for (const RoomPiece& piece : pieces->second)
            {
                ok &= draw(piece.sprite, piece.x, piece.y, 0, panel, piece.scale);
            }
        }
        std::vector<Drawn> drawn;
        for (const auto& [sprite, at] : layout.layers)
        {
            // Takes only this character's layers and leaves out three that are not part of the
            // resting picture.
            if (sprite.rfind(prefix, 0) == 0 && sprite != prefix + "mouth_open" &&
                sprite != prefix + "silhouette" && sprite != prefix + "lids")
            {
                drawn.push_back({sprite, at});
            }
        }
        bool longGarment = panel % 2 == 1;
        int groupIndex = 0;
        for (const auto& [group, names] : byGroup)
        {
            bool accessory = group != "ust" && group != "alt" && group != "uzun" && group != "ayakkabi";
            // The index advances only for accessories, because && stops early for the other
            // groups. The first accessory group is worn in panels 0 and 2, the second in 1 and 3,
            // and so on.
            if (accessory && (groupIndex++ + panel) % 2 != 0)
            {
                continue;
            }
            // Looked up before the garment choice below, so a missing area is reported even in a
            // panel where the group would not be worn.
            auto area = layout.areas.find(who + "/" + group);
            if (area == layout.areas.end() || names.empty())
            {
                std::fprintf(stderr, "no area for %s/%s\n", who.c_str(), group.c_str());
                ok = false;
                continue;
            }
            // Even panels wear "ust" and "alt", odd ones "uzun" in their place. Other groups pass
            // through.
            if ((group == "uzun") != longGarment && (group == "uzun" || group == "ust" || group == "alt"))
            {
                continue;
            }
            // Wraps around when a group has fewer names than there are panels: three names are
            // shown as 0, 1, 2, 0.
            drawn.push_back({names[static_cast<size_t>(panel) % names.size()] + "_yer", area->second});
            if (group == "ust" || group == "alt" || group == "uzun")
            {
                // Any one of the three garments takes away both base layers. For the second
                // garment of a pair there is nothing left to remove.
                std::erase_if(drawn, [&](const Drawn& d)
                              { return d.sprite == prefix + "base_ust" || d.sprite == prefix + "base_alt"; });
            }
        }
        // The sort is stable, so at equal order the rig layers, added first, stay beneath the
        // clothes.
        std::stable_sort(drawn.begin(), drawn.end(),
                         [](const Drawn& a, const Drawn& b) { return a.at.order < b.at.order; });
        for (const Drawn& d : drawn)
        {
            // Only the character is moved by rootY; the room and its pieces are not. At -0.5 that
            // is 27 pixels further down.
            ok &= draw(d.sprite, d.at.x, rootY + d.at.y, d.at.rotation, panel);
        }
    }
    // Presenting carries out the draw calls that SDL may still have queued, so it has to happen
    // before the canvas is saved.
    SDL_RenderPresent(renderer);
    SDL_DestroyRenderer(renderer);
    bool saved = IMG_SavePNG(canvas.get(), (root / "docs" / ("art-preview-" + who + ".png")).c_str()) == 0;
    return ok && saved;
}

} // namespace

/// The headless camera's frames: each room's photo backdrop (photo_bg<n>.svg) at 320 pixels wide.
bool writeCameraFrames(const fs::path& root)
{
    constexpr float frameWidth = 320.0f;
    bool ok = true;
    int written = 0;
    // Counts up until a number has no file or no viewBox, so the rooms must be numbered from 1
    // without gaps. Finding none at all counts as a failure.
    for (int room = 1;; ++room)
    {
        const fs::path svg = root / "data" / "sprites" / ("photo_bg" + std::to_string(room) + ".svg");
        std::optional<SDL_FPoint> size = fs::exists(svg) ? viewBoxSize(readText(svg)) : std::nullopt;
        if (!size)
        {
            break;
        }
        // The width sets the scale and the height follows: a backdrop of 1600 by 900 units is
        // scaled by 0.2 to 320 by 180.
        Surface frame = rasterise(svg, frameWidth / size->x);
        const fs::path out = root / "data" / "camera_frames" / ("room_" + std::to_string(room) + ".png");
        // A null frame stops the && before the save is tried, and the loop still goes on to the
        // next room.
        ok &= frame && IMG_SavePNG(frame.get(), out.c_str()) == 0;
        ++written;
    }
    return ok && written > 0;
}

int main(int argc, char** argv)
{
    const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::current_path();
    // With no subsystem asked for, no display is needed; all drawing goes to surfaces in memory.
    if (SDL_Init(0) != 0)
    {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    // The results are joined with &=, which does not stop early, so every picture is attempted and
    // one failure still gives exit code 1.
    bool ok = writeSheet(root);
    Layout layout = readLayout(root / "docs" / "art.md");
    if (layout.layers.empty())
    {
        std::fprintf(stderr, "no rig layout in docs/art.md\n");
        ok = false;
    }
    constexpr float rigRootY = -0.5f;
    ok &= writePreview(root, layout, "ravlo", "ravlo", rigRootY);
    // Sprites and item lists go by different names here: layers start with "mom_", while the lists
    // are ravlo_anneLeft.xml and ravlo_anneRight.xml.
    ok &= writePreview(root, layout, "mom", "ravlo_anne", rigRootY);
    ok &= writeCameraFrames(root);
    SDL_Quit();
    return ok ? 0 : 1;
}
