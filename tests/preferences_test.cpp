/*
 * Checks that integer preferences kept in a JSON file survive reopening, damage, a failed write
 * and a writer killed halfway. The fixture gives each of its tests a private folder, where a test
 * writes through one store and reads through a newly opened one, so that the values come from
 * disk. Log captures tell whether a file was read without complaint, and the folder listing
 * reveals temporary files left behind. The last test works outside the fixture and changes the
 * environment to find where the user's store is placed.
 */
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/platform/linux/FilePreferenceStore.h"
#include "engine/services/Preferences.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
using engine::FilePreferenceStore;

class FilePreferences : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // `mkdtemp` replaces the six X characters in place, so it needs a writable string, and the
        // folder's name is read from that string afterwards.
        std::string pattern = (fs::temp_directory_path() / "ravlo-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        file = folder / "preferences.json";
        // Several tests provoke warnings on purpose. Echo is off so they stay out of the test
        // output, and `TearDown` turns it on again for the tests that follow.
        engine::log::setEcho(false);
    }
    void TearDown() override
    {
        engine::log::setEcho(true);
        fs::remove_all(folder);
    }
    void writeFile(const std::string& text)
    {
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    // The order of a directory listing is not defined. The callers expect a single name, so they
    // need no sorting.
    std::vector<std::string> folderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path folder;
    fs::path file;
};

TEST_F(FilePreferences, ValuesSurviveReopeningAndNoTemporaryIsLeft)
{
    {
        FilePreferenceStore store(file);
        EXPECT_FALSE(store.hasKey("Player"));
        EXPECT_EQ(store.getInt("musicState", 1), 1);
        store.setInt("Player", 1);
        store.setInt("musicState", 0);
        // Writes the key a second time: the later value must win, and a negative one must survive
        // the file.
        store.setInt("Player", -7);
    }
    FilePreferenceStore reopened(file);
    EXPECT_TRUE(reopened.hasKey("Player"));
    EXPECT_EQ(reopened.getInt("Player"), -7);
    // Zero is stored and the default is 1, so the result shows that the value was found and not
    // replaced by the default.
    EXPECT_EQ(reopened.getInt("musicState", 1), 0);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"preferences.json"});

    reopened.deleteAll();
    EXPECT_FALSE(FilePreferenceStore(file).hasKey("Player"));
}

TEST_F(FilePreferences, UnreadableFilesReadAsEmptyWithOneWarning)
{
    // The number 99999999999 is valid JSON but exceeds the largest 32-bit integer, 2147483647.
    const char* contents[] = {
        "",                          // empty
        "{\"Player\": 1, \"sound",   // truncated
        "\x01\x02garbage",           // not JSON
        "[1, 2]",                    // not an object
        "{\"Player\": \"1\"}",       // not an integer
        "{\"Player\": 1.5}",         // not an integer
        "{\"Player\": 99999999999}", // out of range
    };
    for (const char* content : contents)
    {
        writeFile(content);
        engine::log::Capture capture;
        FilePreferenceStore store(file);
        EXPECT_FALSE(store.hasKey("Player")) << content;
        EXPECT_EQ(capture.lines().size(), 1u) << content;
        EXPECT_EQ(capture.count(file.string()), 1) << content;

        // Writing into a store that began with a damaged file replaces that file. The damaged key
        // stays gone, the new one is there, and the capture still holds the one old warning.
        store.setInt("soundState", 0);
        FilePreferenceStore reopened(file);
        EXPECT_FALSE(reopened.hasKey("Player")) << content;
        EXPECT_EQ(reopened.getInt("soundState", 1), 0) << content;
        EXPECT_EQ(capture.lines().size(), 1u) << "the rewritten file reads cleanly: " << content;
    }
}

TEST_F(FilePreferences, MissingFileIsEmptyWithoutWarning)
{
    engine::log::Capture capture;
    FilePreferenceStore store(folder / "absent.json");
    EXPECT_FALSE(store.hasKey("Player"));
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(FilePreferences, UnwritableFolderKeepsTheOldFile)
{
    FilePreferenceStore store(file);
    store.setInt("Player", 1);
    // The store is already open and holds its value. A directory now takes the file's name, and
    // Linux refuses to rename a regular file over a directory.
    fs::remove(file);
    fs::create_directory(file); // the rename over it now fails
    engine::log::Capture capture;
    store.setInt("Player", 0);
    EXPECT_TRUE(capture.contains(file.string()));
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"preferences.json"})
        << "the temporary file is removed";
}

// A child process rewrites the value without pause until it is killed after up to 1.5 ms, 300
// times over. The file must then read without a warning, and its value may not be lower than
// before the round. It can be equal, when the child died before its first write was in place.
TEST_F(FilePreferences, WriterKilledAtAnyMomentLeavesTheOldOrTheNewValue)
{
    FilePreferenceStore(file).setInt("Player", 1);
    // The fixed seed repeats the same delays in each run, though where the kill lands still
    // depends on scheduling.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayMicroseconds(0, 1500);
    for (int round = 0; round < 300; ++round)
    {
        const int before = FilePreferenceStore(file).getInt("Player", -1);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            FilePreferenceStore store(file);
            // The child never leaves this loop, so it does not run on into the rest of the test or
            // the fixture's clean-up.
            for (int value = before + 1;; ++value)
                store.setInt("Player", value);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        // SIGKILL cannot be caught, so the child has no chance to tidy up.
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so that no write can happen while the file is read
        // below, and leaves no zombie behind.
        waitpid(child, &status, 0);

        engine::log::Capture capture;
        FilePreferenceStore after(file);
        // The message is built just when the check fails, and then there is a first line to quote.
        ASSERT_TRUE(capture.lines().empty()) << "round " << round << ": " << capture.lines()[0].text;
        ASSERT_GE(after.getInt("Player", -1), before) << "round " << round;
    }
    const FilePreferenceStore reopened(file);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"preferences.json"})
        << "temporaries of dead writers go";
}

TEST(UserPreferences, LiveInTheUserDataFolder)
{
    std::string pattern = (fs::temp_directory_path() / "ravlo-home-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const char* previous = std::getenv("XDG_DATA_HOME");
    // Copied because `setenv` may invalidate the text `getenv` points to. Afterwards the pointer
    // serves only to tell a variable that was unset from one that was empty.
    const std::string saved = previous ? previous : "";
    setenv("XDG_DATA_HOME", pattern.c_str(), 1);
    engine::openUserPreferences()->setInt("Player", 1);
    EXPECT_TRUE(fs::is_regular_file(fs::path(pattern) / "ravlo" / "preferences.json"));
    EXPECT_EQ(engine::openUserPreferences()->getInt("Player"), 1);
    if (previous)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    fs::remove_all(pattern);
}

} // namespace
