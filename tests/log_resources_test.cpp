/*
 * Checks three things that the rest of the engine leans on: the log, the lookup of content files
 * by name, and the choice of the content, user data and pictures folders. All of them rest on
 * state shared by the whole process, namely the echo switch, the log history, the content root and
 * environment variables, so the tests set these back when they end. The lookup tests run in a
 * temporary tree made by their fixture. They use log captures as a second probe, since a refused
 * name must leave a line while a missing file must not.
 */
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/platform/linux/UserFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

namespace
{

namespace fs = std::filesystem;
namespace log = engine::log;

TEST(Log, LinesGoToStandardErrorWithTheirKindUnlessQuiet)
{
    // Everything written to standard error is held back until GetCapturedStderr ends the capture.
    // The exact comparison shows both that the quiet line is missing and that nothing else was
    // printed.
    testing::internal::CaptureStderr();
    log::info("hello");
    log::error("broken");
    log::setEcho(false);
    log::info("quiet");
    log::setEcho(true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[info] hello\n[error] broken\n");
}

TEST(Log, NestedCapturesEachSeeEveryLineWhileTheyLive)
{
    log::setEcho(false);
    log::Capture outer;
    log::info("one");
    {
        // The inner capture starts after "one" and ends before "two and three", so it holds a
        // single line, while the outer one goes on and ends with three.
        log::Capture inner;
        log::error("two");
        ASSERT_EQ(inner.lines().size(), 1u);
        EXPECT_TRUE(inner.lines()[0].error);
        EXPECT_EQ(inner.lines()[0].text, "two");
    }
    log::info("two and three");
    log::setEcho(true);
    EXPECT_EQ(outer.lines().size(), 3u);
    // count looks for the text anywhere in a line, so "two" matches both "two" and "two and
    // three".
    EXPECT_EQ(outer.count("two"), 2);
    EXPECT_TRUE(outer.contains("three"));
    EXPECT_FALSE(outer.contains("four"));
}

TEST(Log, HistoryKeepsTheLastFiveThousandLines)
{
    log::setEcho(false);
    // Lines from tests that ran earlier in this process would otherwise count towards the limit.
    log::clearHistory();
    for (int i = 0; i < 5100; ++i)
        log::info("line " + std::to_string(i));
    log::setEcho(true);
    const std::vector<log::Line> history = log::history();
    ASSERT_EQ(history.size(), 5000u);
    EXPECT_EQ(history.front().text, "line 100");
    EXPECT_EQ(history.back().text, "line 5099");
    log::clearHistory();
    EXPECT_TRUE(log::history().empty());
}

TEST(Log, LinesFromSeveralThreadsAreAllKept)
{
    log::setEcho(false);
    log::Capture capture;
    std::vector<std::thread> threads;
    // Each thread gets its own copy of `t`; a reference would see the loop's variable change.
    // Errors and information lines alternate, so both ways into the log are used at the same time.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < 500; ++i)
                    (i % 2 ? log::error : log::info)("thread " + std::to_string(t));
            });
    // All threads must have ended before the lines are counted: 4 threads with 500 lines each make
    // 2000. The capture belongs to the main thread but has to see the lines of the others.
    for (std::thread& thread : threads)
        thread.join();
    log::setEcho(true);
    EXPECT_EQ(capture.lines().size(), 2000u);
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(capture.count("thread " + std::to_string(t)), 500);
}

TEST(ResourceNames, OnlyPlainNamesAreSafe)
{
    // Spaces, single dots inside a name and a leading dash are allowed.
    for (const char* name : {"ravloLeft", "bg1", "hat_yer", " red hat ", "a.b", "-x"})
        EXPECT_TRUE(engine::isSafeResourceName(name)) << name;
    // Refused are the empty name, names made of dots, separators of both kinds, two dots in a row
    // even inside a name, and a zero byte. The last one is given with its length of 3, as it would
    // otherwise end after the "a".
    for (std::string_view name :
         {std::string_view(""), std::string_view("."), std::string_view(".."), std::string_view("../secret"),
          std::string_view("a/b"), std::string_view("/etc"), std::string_view("a\\b"),
          std::string_view("a..b"), std::string_view("a\0b", 3)})
        EXPECT_FALSE(engine::isSafeResourceName(name)) << name;
}

/// A content tree of its own; the roots point back at the source tree afterwards.
class Resources : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "ravlo-content-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // The folders are made up front because writing a file does not create its folder, and
        // touch would then leave nothing behind.
        for (const char* folder :
             {"data/sprites", "data/sounds", "data/music", "data/anim", "data/frames", "scenes"})
            fs::create_directories(root / folder);
        engine::setContentRoot(root);
        log::setEcho(false);
    }
    void TearDown() override
    {
        log::setEcho(true);
        engine::setContentRoot(RAVLO_SOURCE_DIR);
        fs::remove_all(root);
    }
    // Returns the full path of the new file, so a test can compare it directly with what
    // findResource answers.
    fs::path touch(const fs::path& relative, const std::string& text = "x")
    {
        std::ofstream(root / relative, std::ios::binary) << text;
        return root / relative;
    }

    fs::path root;
};

TEST_F(Resources, EachKindLooksInItsFoldersInOrder)
{
    EXPECT_EQ(engine::dataRoot(), root / "data");
    EXPECT_EQ(engine::scenesRoot(), root / "scenes");

    // The files are added from the least to the most preferred, and each new one must win over
    // those already there. A sprite is looked for as svg before png. A sound is looked for in
    // sounds as ogg, then wav, and only then in music. A text is looked for as xml before txt.
    const fs::path png = touch("data/sprites/hat.png");
    EXPECT_EQ(engine::findResource("hat", engine::ResourceKind::Sprite), png);
    const fs::path svg = touch("data/sprites/hat.svg");
    EXPECT_EQ(engine::findResource("hat", engine::ResourceKind::Sprite), svg);

    const fs::path music = touch("data/music/theme.ogg");
    EXPECT_EQ(engine::findResource("theme", engine::ResourceKind::Sound), music);
    const fs::path wav = touch("data/sounds/theme.wav");
    EXPECT_EQ(engine::findResource("theme", engine::ResourceKind::Sound), wav);
    const fs::path ogg = touch("data/sounds/theme.ogg");
    EXPECT_EQ(engine::findResource("theme", engine::ResourceKind::Sound), ogg);

    const fs::path txt = touch("data/list.txt");
    EXPECT_EQ(engine::findResource("list", engine::ResourceKind::Text), txt);
    const fs::path xml = touch("data/list.xml");
    EXPECT_EQ(engine::findResource("list", engine::ResourceKind::Text), xml);

    // Asked once before the file exists and once after, so a miss must not be remembered.
    EXPECT_EQ(engine::findResource("walk", engine::ResourceKind::Animation), std::nullopt);
    const fs::path anim = touch("data/anim/walk.json");
    EXPECT_EQ(engine::findResource("walk", engine::ResourceKind::Animation), anim);

    EXPECT_EQ(engine::findResource("frames", engine::ResourceKind::Folder), root / "data" / "frames");
    EXPECT_EQ(engine::findResource("list.xml", engine::ResourceKind::Folder), std::nullopt)
        << "a file, not a folder";
    fs::create_directories(root / "data" / "sprites" / "dir.png");
    EXPECT_EQ(engine::findResource("dir", engine::ResourceKind::Sprite), std::nullopt)
        << "a folder, not a file";
}

TEST_F(Resources, RejectedNamesAreLoggedAndNeverOpened)
{
    // The file really exists next to the data folder. Joining the name to that folder would find
    // it, so an empty answer shows that the name was refused and not that the file was missing.
    touch("secret.xml", "outside data");
    touch("data/sprites/x.png");
    log::Capture capture;
    EXPECT_EQ(engine::findResource("../secret", engine::ResourceKind::Text), std::nullopt);
    EXPECT_EQ(engine::loadTextResource("../secret"), std::nullopt);
    EXPECT_EQ(engine::findResource("sprites/x", engine::ResourceKind::Text), std::nullopt);
    // findResource and loadTextResource were each called once with this name, and each call must
    // log exactly one line.
    EXPECT_EQ(capture.count("\"../secret\""), 2);
    EXPECT_EQ(capture.count("\"sprites/x\""), 1);

    log::Capture missing;
    EXPECT_EQ(engine::loadTextResource("absent"), std::nullopt);
    EXPECT_TRUE(missing.lines().empty()) << "a missing resource is the caller's to report";
}

TEST_F(Resources, TextIsReadWholeAndExactly)
{
    const std::string text = "<list>\r\n <Item> a &amp; b </Item>\0tail</list>";
    touch("data/ravloLeft.xml", std::string(text.data(), text.size()));
    // The line ending \r\n, the spaces and the `&amp;` must come back unchanged: reading a text
    // neither converts nor decodes it.
    EXPECT_EQ(engine::loadTextResource("ravloLeft"), text);
    touch("data/empty.txt", "");
    // An empty file gives an empty text, which is different from the nullopt of a missing one.
    EXPECT_EQ(engine::loadTextResource("empty"), "");
}

TEST_F(Resources, LinksAreFollowedOnlyWhileTheyStayInsideTheDataFolder)
{
    fs::create_directories(root / "elsewhere");
    touch("elsewhere/secret.svg");
    touch("elsewhere/secret.ogg");
    touch("data/sprites/shared.svg");
    touch("data/frames/walk.json");
    // A relative link is resolved from the folder it stands in, so this one stays within
    // data/sprites.
    fs::create_symlink("shared.svg", root / "data/sprites/inside.svg");
    fs::create_symlink(root / "elsewhere/secret.svg", root / "data/sprites/outside.svg");
    // Climbs from data/sprites up two levels to the content root and then into elsewhere, so it
    // leaves the data folder without an absolute path.
    fs::create_symlink("../../elsewhere/secret.svg", root / "data/sprites/climbing.svg");
    // Here the whole folder becomes a link. The folder is still empty, which fs::remove needs, and
    // it has to go before a link can take its name.
    fs::remove(root / "data/sounds");
    fs::create_directory_symlink(root / "elsewhere", root / "data/sounds");
    fs::remove(root / "data/anim");
    // A linked folder is fine as long as its target, here data/frames, lies inside the data
    // folder.
    fs::create_directory_symlink("frames", root / "data/anim");
    struct Case
    {
        const char* name;
        engine::ResourceKind kind;
        bool found;
    };
    const Case cases[] = {
        {"inside", engine::ResourceKind::Sprite, true},    {"outside", engine::ResourceKind::Sprite, false},
        {"climbing", engine::ResourceKind::Sprite, false}, {"secret", engine::ResourceKind::Sound, false},
        {"walk", engine::ResourceKind::Animation, true},
    };
    // The same answers whether the content root is named directly or through a link of its own.
    fs::create_directory_symlink(root, root.string() + "-link");
    // In the second round the root is itself a link. If resolved files were compared with the
    // unresolved root, even the good ones would seem to lie outside.
    for (const fs::path& contentRoot : {root, fs::path(root.string() + "-link")})
    {
        engine::setContentRoot(contentRoot);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(contentRoot.string() + " " + c.name);
            log::Capture capture;
            EXPECT_EQ(engine::findResource(c.name, c.kind).has_value(), c.found);
            // A refused link must leave one line that gives the reason, and a file that is found
            // must leave none.
            EXPECT_EQ(capture.count("leads outside the data folder"), c.found ? 0 : 1);
        }
    }
    // The link stands beside the temporary folder and not in it, so TearDown would not remove it.
    // Only the link goes, not its target.
    fs::remove(root.string() + "-link");
}

TEST(ContentRoot, FoundFromTheEnvironmentOrAboveTheExecutable)
{
    const char* previous = std::getenv("RAVLO_CONTENT_DIR");
    // Copied at once, because the pointer from getenv may no longer be valid after the variable is
    // changed.
    const std::string saved = previous ? previous : "";
    setenv("RAVLO_CONTENT_DIR", "/opt/elsewhere", 1);
    EXPECT_EQ(engine::defaultContentRoot(), "/opt/elsewhere");
    unsetenv("RAVLO_CONTENT_DIR");
    // The test binary lives in a build folder inside the source tree.
    EXPECT_EQ(fs::weakly_canonical(engine::defaultContentRoot()), fs::weakly_canonical(RAVLO_SOURCE_DIR));
    if (previous)
        setenv("RAVLO_CONTENT_DIR", saved.c_str(), 1);
}

TEST(UserDataFolder, FollowsXdgDataHomeAndIsCreated)
{
    std::string pattern = (fs::temp_directory_path() / "ravlo-xdg-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path home = pattern;
    const std::string savedXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";

    setenv("XDG_DATA_HOME", (home / "xdg").c_str(), 1);
    EXPECT_EQ(engine::userDataFolder(), home / "xdg" / "ravlo");
    EXPECT_TRUE(fs::is_directory(home / "xdg" / "ravlo"));

    setenv("HOME", home.c_str(), 1);
    // An empty or relative value is treated as if it were not set, so the folder falls back to
    // .local/share below HOME.
    for (const char* ignored : {"", "relative/path"})
    {
        setenv("XDG_DATA_HOME", ignored, 1);
        EXPECT_EQ(engine::userDataFolder(), home / ".local" / "share" / "ravlo")
            << "XDG_DATA_HOME=" << ignored;
    }
    EXPECT_TRUE(fs::is_directory(home / ".local" / "share" / "ravlo"));

    // A variable that was unset before is removed again and not left behind as an empty one.
    savedXdg.empty() ? unsetenv("XDG_DATA_HOME") : setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    setenv("HOME", savedHome.c_str(), 1);
    fs::remove_all(home);
}

TEST(PicturesFolder, UserDirsTextIsReadAsTheDesktopReadsItAndNeverRun)
{
    const fs::path home = "/home/kid";
    // Each case is the text of a user-dirs file and the folder expected from it, with "" for none.
    // The last setting wins, and an escaped quote becomes part of the name. The home folder
    // itself, relative paths, missing quotes and shell forms such as $(...) or ${HOME} give no
    // folder.
    const std::pair<const char*, const char*> cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/kid/Bilder"},
        {"# written by xdg-user-dirs-update\nXDG_MUSIC_DIR=\"$HOME/Music\"\n  "
         "XDG_PICTURES_DIR=\"/srv/photos\"",
         "/srv/photos"},
        {"XDG_PICTURES_DIR=\"$HOME/Old\"\nXDG_PICTURES_DIR=\"$HOME/New\"\n", "/home/kid/New"},
        {"XDG_PICTURES_DIR=\"$HOME/My \\\"Photos\\\"\"", "/home/kid/My \"Photos\""},
        {"XDG_PICTURES_DIR=\"$HOME\"", ""},
        {"XDG_PICTURES_DIR=\"$HOME/\"", ""},
        {"XDG_PICTURES_DIR=\"relative/x\"", ""},
        {"XDG_PICTURES_DIR=\"$(rm -rf ~)\"", ""},
        {"XDG_PICTURES_DIR=\"${HOME}/x\"", ""},
        {"XDG_PICTURES_DIR=\"$HOME/open", ""},
        {"XDG_PICTURES_DIR=$HOME/unquoted", ""},
        {"", ""},
    };
    for (const auto& [text, folder] : cases)
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(engine::picturesFolderIn(text, home), fs::path(folder));
    }
    EXPECT_EQ(engine::picturesFolderIn("XDG_PICTURES_DIR=\"$HOME/x\"", ""), fs::path()) << "no home folder";
}

TEST(PicturesFolder, RedirectFirstThenUserDirsThenPicturesInHome)
{
    std::string pattern = (fs::temp_directory_path() / "ravlo-pictures-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path home = pattern;
    const char* names[] = {"XDG_PICTURES_DIR", "XDG_CONFIG_HOME", "HOME"};
    // An optional keeps an unset variable apart from one set to an empty text, so both can be
    // restored as they were.
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names)
        saved.push_back(std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);

    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_PICTURES_DIR", (home / "redirected").c_str(), 1);
    fs::create_directories(home / "config");
    std::ofstream(home / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    EXPECT_EQ(engine::userPicturesFolder(), home / "redirected");
    // A relative redirect is ignored, and the answer comes from the user-dirs file, just as when
    // the variable is not set at all.
    setenv("XDG_PICTURES_DIR", "relative", 1);
    EXPECT_EQ(engine::userPicturesFolder(), home / "Bilder");
    unsetenv("XDG_PICTURES_DIR");
    EXPECT_EQ(engine::userPicturesFolder(), home / "Bilder");
    // Without this variable the file is looked for in .config below HOME. The one written above
    // lies in config, so it is no longer found and the default name applies.
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(engine::userPicturesFolder(), home / "Pictures") << "no user-dirs.dirs in ~/.config";
    EXPECT_FALSE(fs::exists(home / "Pictures")) << "made by the first photo, not by asking";

    // `saved` was filled in the order of `names`, so the same index fits both.
    for (size_t i = 0; i < std::size(names); ++i)
        saved[i] ? setenv(names[i], saved[i]->c_str(), 1) : unsetenv(names[i]);
    fs::remove_all(home);
}

} // namespace
