/*
 * Checks how saved pictures are named, written, listed and deleted by a gallery kept in ordinary
 * folders. The name builder is tested alone on fixed times; the other tests share a fixture that
 * makes a scratch folder, a gallery on it and a small opaque gradient picture, and removes the
 * folder afterwards. Saving answers with the path written or with the text DENIED, so the tests
 * compare that answer with what is really on disk. Listing and removal are checked on planted
 * files with set ages.
 */
#include "engine/core/Log.h"
#include "engine/platform/linux/FolderGallery.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/services/Gallery.h"

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
using engine::SaveRequest;

// std::tm counts years from 1900 and months from 0, so timeOf(2024, 3, 5, ...) stores tm_year 124
// and tm_mon 2. The weekday and daylight saving fields stay zero.
std::tm timeOf(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// The name carries no morning or afternoon mark: 1 am and 1 pm both start with 01, and 15:07:09
// becomes 03-07-09. Names can therefore repeat within a day, which is where the suffixes tested
// further down come in.
TEST(PhotoFileName, TwelveHourClockDayMonthYear)
{
    struct Case
    {
        std::tm time;
        const char* type;
        const char* expected;
    };
    const Case cases[] = {
        {timeOf(2024, 3, 5, 15, 7, 9), "jpeg", "Velkinor_03-07-09_05-03-24.jpg"},
        {timeOf(2024, 3, 5, 0, 0, 0), "jpeg", "Velkinor_12-00-00_05-03-24.jpg"},   // midnight
        {timeOf(2024, 3, 5, 12, 30, 0), "jpeg", "Velkinor_12-30-00_05-03-24.jpg"}, // noon
        {timeOf(2024, 3, 5, 13, 0, 59), "jpeg", "Velkinor_01-00-59_05-03-24.jpg"}, // 1 pm
        {timeOf(2024, 3, 5, 1, 2, 3), "jpeg", "Velkinor_01-02-03_05-03-24.jpg"},   // 1 am
        {timeOf(2024, 3, 5, 11, 59, 59), "", "Velkinor_11-59-59_05-03-24.jpg"},
        {timeOf(2000, 12, 31, 23, 5, 6), "png", "Velkinor_11-05-06_31-12-00.png"},
        {timeOf(2009, 1, 9, 9, 9, 9), "gif", "Velkinor_09-09-09_09-01-09.jpg"}, // any other type: JPEG
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::photoFileName("Velkinor", c.time, c.type), c.expected);
}

class FolderGallery : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp replaces the X letters inside the buffer it is given, so the pattern is a
        // writable string and `root` is taken from it after the call.
        std::string pattern = (fs::temp_directory_path() / "ravlo-gallery-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        gallery = engine::createFolderGallery(root, engine::createSdlImageCodec());
        image.width = 40;
        image.height = 24;
        // The buffer size follows from width and height, so both are set before this line.
        image.rgba.assign(image.byteCount(), 0);
        // Red peaks at 39 * 6 = 234 and green at 23 * 10 = 230, so neither wraps in a byte and no
        // two pixels are alike; a shifted or flipped row would show.
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
            {
                std::uint8_t* p = image.pixel(x, y);
                p[0] = static_cast<std::uint8_t>(x * 6);
                p[1] = static_cast<std::uint8_t>(y * 10);
                p[2] = 200;
                p[3] = 255;
            }
        engine::log::setEcho(false);
    }
    void TearDown() override
    {
        engine::log::setEcho(true);
        // Removing entries needs write permission on the folder that holds them. This widens
        // `root` itself and not the folders below it, so a test that locks a subfolder unlocks it
        // again.
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root);
    }
    // Directory order is unspecified, hence the sort. Dot files are listed too, so a temporary
    // file left behind would be seen.
    std::vector<std::string> entries(const fs::path& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root;
    std::unique_ptr<engine::Gallery> gallery;
    engine::Image image;
    const std::tm when = timeOf(2024, 3, 5, 15, 7, 9);
    const SaveRequest request{"Velkinor", "Ravlo", "jpeg"};
};

// The album folder does not exist yet, so this save has to create it.
TEST_F(FolderGallery, WritesADecodableJpegInTheAlbumFolder)
{
    const std::string path = gallery->save(image, request, when);
    EXPECT_EQ(path, (root / "Ravlo" / "Velkinor_03-07-09_05-03-24.jpg").string());
    SDL_Surface* decoded = IMG_Load(path.c_str());
    ASSERT_NE(decoded, nullptr) << IMG_GetError();
    EXPECT_EQ(decoded->w, 40);
    EXPECT_EQ(decoded->h, 24);
    SDL_FreeSurface(decoded);
    std::ifstream in(path, std::ios::binary);
    // A JPEG file starts with the marker FF D8, and the next marker begins with FF again.
    unsigned char magic[3] = {};
    in.read(reinterpret_cast<char*>(magic), 3);
    EXPECT_EQ(magic[0], 0xFF);
    EXPECT_EQ(magic[1], 0xD8);
    EXPECT_EQ(magic[2], 0xFF);
}

TEST_F(FolderGallery, PngKeepsThePixelsExactly)
{
    const std::string path = gallery->save(image, {"Velkinor", "Ravlo", "png"}, when);
    ASSERT_EQ(fs::path(path).extension(), ".png");
    SDL_Surface* decoded = IMG_Load(path.c_str());
    ASSERT_NE(decoded, nullptr) << IMG_GetError();
    // RGBA32 means the bytes lie in memory as red, green, blue, alpha on any machine, the layout
    // the fixture wrote.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    ASSERT_NE(rgba, nullptr);
    ASSERT_EQ(rgba->w, image.width);
    ASSERT_EQ(rgba->h, image.height);
    // Rows are compared one at a time, 40 * 4 = 160 bytes each, because a surface's pitch may be
    // larger than its visible row.
    for (int y = 0; y < image.height; ++y)
        ASSERT_EQ(std::memcmp(static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                              image.pixel(0, y), static_cast<size_t>(image.width) * 4),
                  0)
            << "row " << y;
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(decoded);
}

TEST_F(FolderGallery, ExistingNamesGetASuffixAndAreNeverOverwritten)
{
    const fs::path album = root / "Ravlo";
    fs::create_directories(album);
    std::ofstream(album / "Velkinor_03-07-09_05-03-24.jpg") << "older photo";
    std::ofstream(album / "Velkinor_03-07-09_05-03-24_3.jpg") << "third";

    // The plain name is taken and _2 is free, so the first save gets _2. The second finds the
    // plain name, _2 and the planted _3 taken and gets _4.
    EXPECT_EQ(gallery->save(image, request, when), (album / "Velkinor_03-07-09_05-03-24_2.jpg").string());
    EXPECT_EQ(gallery->save(image, request, when), (album / "Velkinor_03-07-09_05-03-24_4.jpg").string());
    std::ifstream older(album / "Velkinor_03-07-09_05-03-24.jpg");
    std::string text;
    std::getline(older, text);
    EXPECT_EQ(text, "older photo");
    EXPECT_EQ(entries(album).size(), 4u) << "no temporary file is left";
}

TEST_F(FolderGallery, FailuresLeaveNothingAndAnswerDenied)
{
    std::ofstream(root / "Blocked") << "a file where the album folder should be";
    engine::log::Capture capture;
    EXPECT_EQ(gallery->save(image, {"Velkinor", "Blocked", "jpeg"}, when), "DENIED");
    EXPECT_EQ(capture.count("Blocked"), 1);

    // These names would leave the album's place: joining a path with /tmp yields /tmp itself, and
    // an empty album name would mean the root folder.
    for (const SaveRequest& bad :
         {SaveRequest{"Velkinor", "../escape", "jpeg"}, SaveRequest{"Velkinor", "..", "jpeg"},
          SaveRequest{"a/b", "Ravlo", "jpeg"}, SaveRequest{"Velkinor", "", "jpeg"},
          SaveRequest{"Velkinor", "/tmp", "jpeg"}})
        EXPECT_EQ(gallery->save(image, bad, when), "DENIED") << bad.albumName << " " << bad.fileName;
    EXPECT_EQ(gallery->save(engine::Image{}, request, when), "DENIED") << "empty image";
    EXPECT_EQ(entries(root), std::vector<std::string>{"Blocked"});

    // The superuser may write regardless of permission bits, so the check would not hold for it.
    if (geteuid() != 0)
    {
        const fs::path album = root / "ReadOnly";
        fs::create_directory(album);
        fs::permissions(album, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(gallery->save(image, {"Velkinor", "ReadOnly", "jpeg"}, when), "DENIED");
        EXPECT_TRUE(entries(album).empty());
        fs::permissions(album, fs::perms::owner_all);
    }
}

TEST_F(FolderGallery, WriteFailureRemovesTheTemporaryFile)
{
    // A file size limit makes the write fail part-way, as a full disk would; done in a child process
    // so the limit does not outlive the test.
    const fs::path album = root / "Ravlo";
    // is_empty throws on a missing folder, so the album is made before the fork.
    fs::create_directories(album);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // By default this signal ends the process; ignored, it lets the write fail with EFBIG
        // instead.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        engine::log::Capture capture;
        const bool denied = gallery->save(image, request, when) == "DENIED";
        // _exit skips destructors and the fixture's TearDown, which would delete the folder the
        // parent still uses. The exit status carries the result: 0 when the save was denied, the
        // reason was logged and the album is empty.
        _exit(denied && capture.contains(std::strerror(EFBIG)) && fs::is_empty(album) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(FolderGallery, ListsTheAlbumAndTheOlderOneNewestFirstAndDeletesOnlyTheirPhotos)
{
    const fs::path older = root / "older";
    gallery = engine::createFolderGallery(root / "pictures", engine::createSdlImageCodec(),
                                          {older, root / "pictures"});
    const auto now = fs::file_time_type::clock::now();
    // The age is set after the stream has closed, since writing would renew the file time.
    auto plant = [&](const fs::path& file, int minutesAgo)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
        fs::last_write_time(file, now - std::chrono::minutes(minutesAgo));
    };
    plant(root / "pictures" / "Ravlo" / "b.jpg", 30);
    plant(older / "Ravlo" / "a.JPG", 60);
    plant(older / "Ravlo" / "c.png", 10);
    // The decoys are a minute old or newer, so any that was listed by mistake would come before
    // the real photos.
    plant(root / "pictures" / "Ravlo" / "notes.txt", 1);
    plant(root / "pictures" / "Ravlo" / ".b.jpg.tmp-1", 1);
    plant(root / "elsewhere.jpg", 1);
    fs::create_symlink(root / "elsewhere.jpg", root / "pictures" / "Ravlo" / "link.jpg");
    fs::create_directories(root / "pictures" / "Ravlo" / "folder.jpg");

    const std::vector<fs::path> expected{older / "Ravlo" / "c.png", root / "pictures" / "Ravlo" / "b.jpg",
                                         older / "Ravlo" / "a.JPG"};
    EXPECT_EQ(gallery->photos("Ravlo"), expected)
        << "the pictures folder, listed again as an older one, counts once";
    EXPECT_TRUE(gallery->photos("Other").empty());
    // This name would resolve to the real album; it is refused for its form, not because the
    // folder is missing.
    EXPECT_TRUE(gallery->photos("../pictures/Ravlo").empty());

    // The path with .. leads to a real photo, yet removal wants the path as listed. The photo must
    // survive this loop, because the next call deletes it by its plain path.
    for (const fs::path& refused :
         {root / "elsewhere.jpg", root / "pictures" / "Ravlo" / "link.jpg",
          root / "pictures" / "Ravlo" / "notes.txt", older / "Ravlo" / ".." / "Ravlo" / "c.png",
          root / "pictures" / "Ravlo" / "gone.jpg"})
        EXPECT_FALSE(gallery->remove("Ravlo", refused)) << refused;
    EXPECT_TRUE(fs::exists(root / "elsewhere.jpg"));
    EXPECT_TRUE(gallery->remove("Ravlo", older / "Ravlo" / "c.png"));
    EXPECT_FALSE(fs::exists(older / "Ravlo" / "c.png"));
    EXPECT_EQ(gallery->photos("Ravlo").size(), 2u);
}

} // namespace
