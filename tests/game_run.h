// The real game, headless, for tests that play scenario scripts on it: a scratch folder of the test's
// own, the user folder variables pointed into it (and put back as they were found), and `play`.
#pragma once

#include "app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/platform/linux/UserFolders.h"
#include "scenario/ScenarioRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace game_run
{

/// A scenario from the splash through the chooser (the child chosen) into her wardrobe room.
inline const std::string kIntoTheChildsRoom = R"(
wait until scene.name == CharacterChooser 5s
wait 2s
press Play
wait 2s
press Ch1
wait until scene.name == Main 10s
wait 3s
)";

class GameRun : public ::testing::Test
{
  protected:
    /// `scriptName` names the scripts in their failed lines.
    explicit GameRun(std::string scriptName) : scriptName_(std::move(scriptName)) {}

    /// Makes `root`, a new folder named ravlo-`tag`-XXXXXX in the temporary folder.
    void makeRoot(const std::string& tag)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("ravlo-" + tag + "-XXXXXX")).string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }

    /// Points XDG_DATA_HOME and XDG_PICTURES_DIR at these folders; the values the test found are kept
    /// for `restoreUserFolders`.
    void redirectUserFolders(const std::filesystem::path& data, const std::filesystem::path& pictures)
    {
        for (const char* variable : {"XDG_DATA_HOME", "XDG_PICTURES_DIR"})
            if (!saved_.count(variable))
            {
                const char* value = std::getenv(variable);
                saved_[variable] = value ? std::optional<std::string>(value) : std::nullopt;
            }
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        ::setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    }

    /// Sets the user folder variables back as the test found them (unset where they were unset).
    void restoreUserFolders()
    {
        for (const auto& [variable, value] : saved_)
            value ? ::setenv(variable.c_str(), value->c_str(), 1) : ::unsetenv(variable.c_str());
        saved_.clear();
    }

    /// Readies a test of the shipped game: `root` made (see makeRoot), the user's data and pictures
    /// folders at root/`data` and root/`pictures`, the source tree's content, the log kept off the
    /// console.
    void openScratch(const std::string& tag, const std::string& data, const std::string& pictures)
    {
        makeRoot(tag);
        redirectUserFolders(root / data, root / pictures);
        engine::setContentRoot(RAVLO_SOURCE_DIR);
        engine::log::setEcho(false);
    }

    /// Undoes openScratch: the game closed, the log echoed again, the user folders put back, `root` gone.
    void closeScratch()
    {
        closeGame();
        engine::log::setEcho(true);
        restoreUserFolders();
        std::filesystem::remove_all(root);
    }

    /// A fresh headless game of `width` x `height` pixels in `app`; false when it did not start.
    bool openGame(int width, int height)
    {
        closeGame();
        engine::AppOptions options;
        options.headless = true;
        options.width = width;
        options.height = height;
        app = std::make_unique<engine::App>(options);
        return app->ok();
    }

    void closeGame()
    {
        app.reset();
        started = false;
    }

    /// Runs a script on the game (its first scene starts with the first script); the failed lines, one
    /// per line (empty when all held). Pictures go to root/out.
    std::string play(const std::string& script)
    {
        engine::ScenarioHost host;
        host.world = &app->world();
        host.outDir = root / "out";
        host.userData = engine::userDataFolder();
        host.userPictures = engine::userPicturesFolder();
        host.start = [&]
        {
            if (!started)
            {
                EXPECT_TRUE(app->startFirstScene());
            }
            started = true;
        };
        host.step = [&] { app->frame(1.0f / engine::kScenarioFps); };
        host.key = [&](const std::string& key)
        {
            if (key == "escape")
                engine::App::pressBack(app->world());
            return key == "escape";
        };
        engine::ScenarioResult result = engine::runScenario(engine::parseScenario(script, scriptName_), host);
        std::string failures;
        for (const std::string& failure : result.failures)
            failures += failure + "\n";
        return failures;
    }

    std::filesystem::path root;
    std::unique_ptr<engine::App> app;
    bool started = false;

  private:
    std::string scriptName_;
    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace game_run
