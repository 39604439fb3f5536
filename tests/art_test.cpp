// Checks the shipped art set against the item lists and the SVG subset the game's rasteriser reads.

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// RAVLO_SOURCE_DIR has to come from the build as a macro, so the tests read the source tree
// whatever the working directory is. spriteDir is built from dataDir during static initialisation,
// which runs top to bottom within one file, so the two must keep this order.
const fs::path dataDir = fs::path(RAVLO_SOURCE_DIR) / "data";
const fs::path spriteDir = dataDir / "sprites";

// The three values are kept as the raw text of the XML. An id is therefore compared as text, and
// "01" would not pass for "1".
struct ListedItem
{
    std::string id;
    std::string name;
    std::string group;
};

// One row per box. resource is the file name without ".xml", character ties together the two boxes
// whose worn sprites must share frames, and left picks which group rules apply.
struct ItemList
{
    std::string resource;
    std::string character;
    bool left;
};

// Four rows but two distinct characters. The frame test ends by expecting exactly two, so a row
// for a third character needs that number changed as well.
const std::vector<ItemList> itemLists = {
    {"ravloLeft", "child", true},
    {"ravloRight", "child", false},
    {"ravlo_anneLeft", "mother", true},
    {"ravlo_anneRight", "mother", false},
};

// Every item of a left box must be in one of these. The right boxes refuse only the first three,
// so "ayakkabi" is accepted on both sides.
const std::set<std::string> garmentGroups = {"ust", "alt", "uzun", "ayakkabi"};

// A file that fails to load is reported but does not stop the caller, which then gets an empty
// list. A missing child element likewise gives an empty string, left for the tests to reject.
std::vector<ListedItem> readList(const std::string& resource)
{
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_file((dataDir / (resource + ".xml")).c_str());
    EXPECT_TRUE(parsed) << resource << ": " << parsed.description();
    std::vector<ListedItem> items;
    // Finds Item elements at any depth. The id check relies on the order in which they come back.
    for (pugi::xpath_node node : doc.select_nodes("//Item"))
    {
        pugi::xml_node item = node.node();
        items.push_back({item.child_value("id"), item.child_value("name"), item.child_value("group")});
    }
    return items;
}

// Returns the attribute's text unparsed, or an empty string when the file can't be loaded, has no
// svg root or has no viewBox. Callers compare that text, so "0 0 120 120" and "0,0,120,120" count
// as different frames.
std::string viewBoxOf(const fs::path& svg)
{
    pugi::xml_document doc;
    if (!doc.load_file(svg.c_str()))
    {
        return "";
    }
    return doc.child("svg").attribute("viewBox").value();
}

// Digits and underscores pass too. The empty check is needed because all_of is true for an empty
// range, and the plain range comparisons keep the result independent of the locale.
bool isLowerAscii(const std::string& name)
{
    return !name.empty() &&
           std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

TEST(ArtItemLists, IdsRunFromOneAndEveryItemHasBothSprites)
{
    // Declared outside the loop so that names are unique across all four lists: the icons share
    // one folder, and two items of one name would share one file.
    std::set<std::string> names;
    for (const ItemList& list : itemLists)
    {
        std::vector<ListedItem> items = readList(list.resource);
        // Without this an unreadable list would skip the loop below and pass its item checks.
        // Being an ASSERT, it also ends the test for the remaining lists.
        ASSERT_FALSE(items.empty()) << list.resource;
        for (size_t i = 0; i < items.size(); ++i)
        {
            const ListedItem& item = items[i];
            // Ids count from one while i counts from zero, so the first item must carry "1" and
            // the twelfth "12". A gap, a repeat or a swapped pair fails here.
            EXPECT_EQ(item.id, std::to_string(i + 1)) << list.resource << " item " << item.name;
            EXPECT_TRUE(isLowerAscii(item.name)) << list.resource << ": '" << item.name << "'";
            EXPECT_TRUE(names.insert(item.name).second) << "name used twice: " << item.name;
            EXPECT_TRUE(fs::exists(spriteDir / (item.name + ".svg"))) << "no icon for " << item.name;
            EXPECT_TRUE(fs::exists(spriteDir / (item.name + "_yer.svg")))
                << "no worn sprite for " << item.name;
            EXPECT_EQ(viewBoxOf(spriteDir / (item.name + ".svg")), "0 0 120 120") << item.name;
        }
        // At most 99 items, which together with the id check keeps ids to one or two digits.
        EXPECT_LT(items.size(), 100u) << list.resource;
    }
}

TEST(ArtItemLists, GroupsBelongToTheirBoxAndEachBoxIsWellFilled)
{
    const std::map<std::string, size_t> leftMinimum = {{"ust", 6}, {"alt", 5}, {"uzun", 5}, {"ayakkabi", 4}};
    for (const ItemList& list : itemLists)
    {
        // Counted afresh for each list, so the child's and the mother's left box must each reach
        // the minimums alone.
        std::map<std::string, size_t> count;
        size_t total = 0;
        for (const ListedItem& item : readList(list.resource))
        {
            ++count[item.group];
            ++total;
            bool garment = garmentGroups.count(item.group) > 0;
            if (list.left)
            {
                EXPECT_TRUE(garment) << list.resource << ": " << item.name << " in '" << item.group << "'";
            }
            else
            {
                // An empty group would satisfy this condition, which is why the next check refuses
                // it separately.
                EXPECT_TRUE(item.group != "ust" && item.group != "alt" && item.group != "uzun")
                    << list.resource << ": " << item.name << " in '" << item.group << "'";
                EXPECT_FALSE(item.group.empty()) << item.name;
            }
        }
        if (list.left)
        {
            for (const auto& [group, minimum] : leftMinimum)
            {
                // Indexing the map creates a zero for a group that never occurred, so an absent
                // group fails as 0 against its minimum instead of being passed over.
                EXPECT_GE(count[group], minimum) << list.resource << " group " << group;
            }
        }
        else
        {
            EXPECT_GE(total, 12u) << list.resource;
        }
    }
}

TEST(ArtItemLists, WornSpritesOfOneGroupShareOneFramePerCharacter)
{
    // Character, then group, then the first viewBox met for that pair. Both boxes of a character
    // feed the same inner map, so a group found in both must agree across them.
    std::map<std::string, std::map<std::string, std::string>> frames;
    for (const ItemList& list : itemLists)
    {
        for (const ListedItem& item : readList(list.resource))
        {
            std::string viewBox = viewBoxOf(spriteDir / (item.name + "_yer.svg"));
            // Stops here because an empty text stored as the reference would let other unreadable
            // sprites of the group match it.
            ASSERT_FALSE(viewBox.empty()) << item.name;
            // emplace leaves an existing entry alone, so the first item of a group sets the
            // reference and later ones are compared with it. The first item is compared with
            // itself and passes.
            auto [it, inserted] = frames[list.character].emplace(item.group, viewBox);
            EXPECT_EQ(it->second, viewBox) << list.character << " group " << item.group << ": " << item.name;
        }
    }
    // Guards against a character whose lists gave no items at all: it would have no entry here and
    // no failed comparison above.
    EXPECT_EQ(frames.size(), 2u);
}

// Splits on spaces and commas, and runs of them give no empty tokens. The space appended to the
// text flushes the last token: "0 0 120 120" gives four numbers. A token that doesn't begin with a
// number makes std::stod throw.
std::vector<double> numbers(const std::string& text)
{
    std::vector<double> out;
    std::string token;
    for (char c : text + " ")
    {
        if (c == ' ' || c == ',')
        {
            if (!token.empty())
            {
                out.push_back(std::stod(token));
            }
            token.clear();
        }
        else
        {
            token += c;
        }
    }
    return out;
}

// Walks the tree depth first in document order, passing one gradients set through every level. A
// gradient is therefore known to whatever follows it in the file, at any depth, and to nothing
// before it. The node passed in is not checked itself, only what lies beneath it.
void checkElements(pugi::xml_node node, const std::string& file, std::set<std::string>& gradients)
{
    static const std::set<std::string> allowed = {"g",       "path",           "rect",           "circle",
                                                  "ellipse", "polygon",        "polyline",       "line",
                                                  "defs",    "linearGradient", "radialGradient", "stop"};
    for (pugi::xml_node child : node.children())
    {
        if (child.type() != pugi::node_element)
        {
            // pugixml's default parsing drops text made only of whitespace, so indentation between
            // tags doesn't trip this; a text node here holds real characters.
            EXPECT_NE(child.type(), pugi::node_pcdata) << file << ": text in <" << node.name() << ">";
            continue;
        }
        std::string name = child.name();
        EXPECT_TRUE(allowed.count(name)) << file << ": element <" << name << ">";
        EXPECT_TRUE(child.attribute("class").empty()) << file << ": class attribute";
        if (name == "linearGradient" || name == "radialGradient")
        {
            std::string units = child.attribute("gradientUnits").value();
            // A missing attribute reads as empty and is accepted, while "objectBoundingBox"
            // written out is refused.
            EXPECT_TRUE(units == "userSpaceOnUse" || units.empty()) << file << ": gradientUnits " << units;
            gradients.insert(child.attribute("id").value());
        }
        for (const char* paint : {"fill", "stroke"})
        {
            std::string value = child.attribute(paint).value();
            // rfind with position 0 can match only at the start, so this is a prefix test. Plain
            // colours, "none" and absent attributes skip the lookup.
            if (value.rfind("url(#", 0) == 0)
            {
                // Drops the five characters of "url(#" and the closing bracket: "url(#sky)" has 9
                // characters, so 3 are taken from position 5, giving "sky".
                std::string id = value.substr(5, value.size() - 6);
                EXPECT_TRUE(gradients.count(id))
                    << file << ": " << paint << " refers to '" << id << "' before it is defined";
            }
        }
        checkElements(child, file, gradients);
    }
}

TEST(ArtSprites, EverySvgUsesOnlyTheRasterisersSubsetAndIsSizedToItsViewBox)
{
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(spriteDir))
    {
        if (entry.path().extension() != ".svg")
        {
            continue;
        }
        ++files;
        std::string file = entry.path().filename().string();
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(entry.path().c_str())) << file;
        pugi::xml_node svg = doc.child("svg");
        ASSERT_TRUE(svg) << file;
        std::vector<double> viewBox = numbers(svg.attribute("viewBox").value());
        ASSERT_EQ(viewBox.size(), 4u) << file;
        EXPECT_GT(viewBox[2], 0) << file;
        EXPECT_GT(viewBox[3], 0) << file;
        // A missing width or height reads as 0, which cannot equal the positive viewBox size
        // required just above.
        EXPECT_DOUBLE_EQ(svg.attribute("width").as_double(), viewBox[2]) << file;
        EXPECT_DOUBLE_EQ(svg.attribute("height").as_double(), viewBox[3]) << file;
        // A new set for each file, so a paint can't be satisfied by a gradient defined in another
        // sprite.
        std::set<std::string> gradients;
        checkElements(svg, file, gradients);
    }
    // An empty folder would run none of the checks above and otherwise pass.
    EXPECT_GT(files, 0u);
}

// The names are kept here by hand and not read from the scenes, so a sprite added to or renamed in
// a scene has to be changed here too.
TEST(ArtSprites, EverySpriteTheScenesNameExists)
{
    const std::vector<std::string> shell = {"studio_mark",
                                            "splash_bg",
                                            "chooser_bg",
                                            "header",
                                            "play_button",
                                            "ch1",
                                            "ch2",
                                            "ch1_glow",
                                            "ch2_glow",
                                            "floor_shadow",
                                            "loading_bg",
                                            "loading_spinner",
                                            "bg1",
                                            "bg2",
                                            "bg3",
                                            "bg4",
                                            "box_left",
                                            "box_right",
                                            "panel_bg",
                                            "open_left",
                                            "open_right",
                                            "item_cell",
                                            "back_button",
                                            "take_photo_button",
                                            "photo_room_button",
                                            "hint_hand",
                                            "camera_checker",
                                            "photo_page_bg",
                                            "photo_frame",
                                            "close_button",
                                            "flash",
                                            "photo_bg1",
                                            "photo_bg2",
                                            "photo_bg3",
                                            "photo_bg4",
                                            "next_room_button",
                                            "shutter_button",
                                            "cloud",
                                            "butterfly",
                                            "butterfly_shut",
                                            "room_sparkle",
                                            "bg1_curtain_left",
                                            "bg1_curtain_right",
                                            "bg3_boat",
                                            "bg4_disco_ball",
                                            "bg4_balloons_left",
                                            "bg4_balloons_right"};
    const std::vector<std::string> layers = {"body",       "head",     "hair_back", "eyes",       "mouth",
                                             "mouth_open", "base_ust", "base_alt",  "silhouette", "lids"};
    std::vector<std::string> names = shell;
    // Each prefix is joined to each layer, so both rigs must supply the full set: 2 prefixes by 10
    // layers add 20 names.
    for (const char* rig : {"ravlo_", "mom_"})
    {
        for (const std::string& layer : layers)
        {
            names.push_back(rig + layer);
        }
    }
    for (const std::string& name : names)
    {
        EXPECT_TRUE(fs::exists(spriteDir / (name + ".svg"))) << name;
    }
}

TEST(ArtSprites, LidsTurnWithTheHeadAboutTheSameNeckPoint)
{
    for (const char* rig : {"ravlo_", "mom_"})
    {
        std::string prefix = rig;
        // Midpoint of a viewBox: "10 20 100 60" gives (60, 50). The two sprites may differ in size
        // as long as their midpoints are exactly equal. The stream named numbers hides the
        // function of that name inside this lambda.
        auto centre = [](const std::string& viewBox)
        {
            std::istringstream numbers(viewBox);
            double x = 0, y = 0, w = 0, h = 0;
            numbers >> x >> y >> w >> h;
            return std::pair{x + w / 2, y + h / 2};
        };
        EXPECT_EQ(centre(viewBoxOf(spriteDir / (prefix + "lids.svg"))),
                  centre(viewBoxOf(spriteDir / (prefix + "head.svg"))))
            << prefix;
    }
}

// With equal viewBoxes one mouth can replace the other in the same place without a jump or a
// change of size.
TEST(ArtSprites, TalkingAndSmilingMouthsShareOneFrame)
{
    for (const char* rig : {"ravlo_", "mom_"})
    {
        std::string prefix = rig;
        EXPECT_EQ(viewBoxOf(spriteDir / (prefix + "mouth.svg")),
                  viewBoxOf(spriteDir / (prefix + "mouth_open.svg")))
            << prefix;
    }
}

} // namespace
