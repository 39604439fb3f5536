// A folder of the test's own in the temporary folder, so that tests run side by side (ctest -j, several
// builds at once) never share or overwrite each other's files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

/// Makes a new folder named ravlo-`tag`-XXXXXX (mkdtemp: mode 0700, a name nobody had) and removes it
/// with everything in it when it goes.
class ScopedTempDir
{
  public:
    explicit ScopedTempDir(const std::string& tag)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("ravlo-" + tag + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
        else
            ADD_FAILURE() << "cannot make a temporary folder from " << pattern;
    }
    ~ScopedTempDir()
    {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    /// The folder; empty when it could not be made.
    const std::filesystem::path& path() const { return path_; }
    /// `name` inside the folder.
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};
