// Checks the clip table that scene files follow (data/audio.md) against the rendered clips:
// every list slot is filled once, and every file it names exists, matches its resource name
// and is an Ogg Vorbis stream.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

const fs::path dataFolder = fs::path(RAVLO_SOURCE_DIR) / "data";

struct ClipRow
{
    std::string list;
    std::string index;
    std::string resource;
    std::string file;
};

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" `");
    const auto last = text.find_last_not_of(" `");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::vector<ClipRow> readClipTable()
{
    std::ifstream in(dataFolder / "audio.md");
    std::vector<ClipRow> rows;
    std::string line;
    while (std::getline(in, line))
    {
        std::vector<std::string> cells;
        std::stringstream cellStream(line);
        std::string cell;
        while (std::getline(cellStream, cell, '|'))
            cells.push_back(trimmed(cell));
        // "| list | index | resource | file | when |" splits into an empty lead cell and five cells.
        if (cells.size() >= 5 && (cells[1] == "music" || cells[1] == "sound" || cells[1] == "voice"))
            rows.push_back({cells[1], cells[2], cells[3], cells[4]});
    }
    return rows;
}

std::string firstBytes(const fs::path& file, std::size_t count)
{
    std::ifstream in(file, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

TEST(AudioAssets, EverySlotOfBothClipListsIsFilledOnce)
{
    std::map<std::string, int> slots;
    for (const ClipRow& row : readClipTable())
        ++slots[row.list + " " + row.index];
    const std::pair<const char*, int> lists[] = {{"music", 3}, {"sound", 22}};
    for (const auto& [list, size] : lists)
        for (int index = 0; index < size; ++index)
            EXPECT_EQ(slots[std::string(list) + " " + std::to_string(index)], 1) << list << " " << index;
}

TEST(AudioAssets, EveryNamedFileIsAnOggVorbisClipOfItsResourceName)
{
    const std::vector<ClipRow> rows = readClipTable();
    ASSERT_FALSE(rows.empty());
    for (const ClipRow& row : rows)
    {
        SCOPED_TRACE(row.file);
        const fs::path file = dataFolder / row.file;
        ASSERT_TRUE(fs::is_regular_file(file));
        EXPECT_EQ(file.stem().string(), row.resource);
        EXPECT_EQ(file.extension(), ".ogg");
        // An Ogg page starts with "OggS"; a Vorbis stream's first packet, 28 bytes in, with "\x01vorbis".
        const std::string head = firstBytes(file, 35);
        ASSERT_EQ(head.size(), 35u);
        EXPECT_EQ(head.substr(0, 4), "OggS");
        EXPECT_EQ(head.substr(28, 7), "\x01vorbis");
    }
}

} // namespace
