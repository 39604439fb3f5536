// The preference file. Every set is durable and atomic (temporary file, fsync, rename, fsync of the
// folder); an empty, truncated or garbage file reads as empty with one warning and is never written back
// half.
#pragma once

#include "engine/core/Value.h"
#include "engine/services/Preferences.h"

#include <filesystem>
#include <map>
#include <memory>

namespace engine
{

/// Preferences in a file (the game's is "preferences.json" in the user's data folder).
class FilePreferenceStore : public PreferenceStore
{
  public:
    explicit FilePreferenceStore(std::filesystem::path file);
    bool hasKey(const std::string& key) const override;
    int getInt(const std::string& key, int fallback = 0) const override;
    void setInt(const std::string& key, int value) override;
    std::string getString(const std::string& key, const std::string& fallback = {}) const override;
    void setString(const std::string& key, const std::string& value) override;
    void deleteKey(const std::string& key) override;
    void deleteAll() override;
    const std::filesystem::path& file() const { return file_; }

  private:
    void save() const;
    /// The file's record: the integers, and the texts in their own record.
    Value fileValue() const;
    std::filesystem::path file_;
    std::map<std::string, Value> values_;
};

/// The game's preference file in the user's data folder.
std::unique_ptr<PreferenceStore> openUserPreferences();

} // namespace engine
