// The key-value store of integer preferences. The file store keeps them in the user's data folder and
// makes every set durable and atomic (temporary file, fsync, rename, fsync of the folder); an empty,
// truncated or garbage file reads as empty with one warning and is never written back half.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace engine
{

/// Integer preferences by key.
class PreferenceStore
{
  public:
    virtual ~PreferenceStore() = default;
    virtual bool hasKey(const std::string& key) const = 0;
    /// The stored value, or fallback when the key is absent.
    virtual int getInt(const std::string& key, int fallback = 0) const = 0;
    /// Stores a value; durable when the call returns (file store).
    virtual void setInt(const std::string& key, int value) = 0;
    virtual void deleteAll() = 0;
};

/// Preferences kept only in memory (tests).
class MemoryPreferenceStore : public PreferenceStore
{
  public:
    bool hasKey(const std::string& key) const override { return values_.count(key) != 0; }
    int getInt(const std::string& key, int fallback = 0) const override
    {
        auto it = values_.find(key);
        return it == values_.end() ? fallback : it->second;
    }
    void setInt(const std::string& key, int value) override { values_[key] = value; }
    void deleteAll() override { values_.clear(); }

  private:
    std::map<std::string, int> values_;
};

/// Preferences in a file (by default "preferences.json" in the user's data folder).
class FilePreferenceStore : public PreferenceStore
{
  public:
    explicit FilePreferenceStore(std::filesystem::path file);
    bool hasKey(const std::string& key) const override;
    int getInt(const std::string& key, int fallback = 0) const override;
    void setInt(const std::string& key, int value) override;
    void deleteAll() override;
    const std::filesystem::path& file() const { return file_; }

  private:
    void save() const;
    std::filesystem::path file_;
    std::map<std::string, int> values_;
};

/// The game's preference file in the user's data folder.
std::unique_ptr<PreferenceStore> openUserPreferences();

} // namespace engine
