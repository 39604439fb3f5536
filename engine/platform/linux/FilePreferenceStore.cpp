// The preference file is a JSON object of integers, with the text values in its one record "texts". Every
// change rewrites it whole: the new text goes to "<file>.tmp-<pid>", is flushed to disk, renamed over the
// file and the folder is flushed, so the file on disk is always either the old or the new version. A file
// that does not read as such an object, is no regular file or is larger than 64 KiB, counts as empty (one
// warning) and is replaced whole on the next change. Temporary files left by writers that died are removed
// when the store opens.
#include "engine/platform/linux/FilePreferenceStore.h"

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/ValueText.h"
#include "engine/platform/linux/UserFolders.h"
#include "engine/services/DurableFile.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <unistd.h>

namespace engine
{

namespace fs = std::filesystem;

namespace
{

/// A file of a few integers and outfits is tiny; anything much larger is not a preference file.
constexpr std::uintmax_t kMaxFileBytes = 64u << 10;
/// The record that holds the text values; every other value is an integer.
constexpr const char* kTexts = "texts";
/// Deepest nesting read; the file is a flat record with one record of texts.
constexpr int kMaxNesting = 8;

std::optional<std::map<std::string, Value>> parseValues(const std::string& text)
{
    std::string error;
    std::optional<Value> file = parseValueText(text, {.comments = false, .maxDepth = kMaxNesting}, error);
    if (!file || !file->isObject())
        return std::nullopt;
    std::map<std::string, Value> values;
    for (const auto& [key, value] : file->asObject())
    {
        if (key == kTexts && value.isObject())
        {
            for (const auto& [textKey, textValue] : value.asObject())
            {
                if (!textValue.isString())
                    return std::nullopt;
                values[textKey] = textValue;
            }
            continue;
        }
        if (!value.isInteger())
            return std::nullopt;
        const std::int64_t number = value.asInteger();
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
            return std::nullopt;
        values[key] = static_cast<int>(number);
    }
    return values;
}

} // namespace

FilePreferenceStore::FilePreferenceStore(fs::path file) : file_(std::move(file))
{
    removeStaleTemporaries(file_.has_parent_path() ? file_.parent_path() : fs::path("."),
                           file_.filename().string());
    std::error_code ec;
    std::string problem;
    std::optional<std::string> text = readRegularFile(file_, kMaxFileBytes, &problem);
    if (!text)
    {
        if (fs::exists(fs::symlink_status(file_, ec)))
            log::error("Preference file " + file_.string() + " cannot be used (" + problem +
                       "); starting with no preferences");
        return;
    }
    if (std::optional<std::map<std::string, Value>> values = parseValues(*text))
        values_ = std::move(*values);
    else
        log::error("Preference file " + file_.string() + " is not readable; starting with no preferences");
}

bool FilePreferenceStore::hasKey(const std::string& key) const
{
    return values_.count(key) != 0;
}

int FilePreferenceStore::getInt(const std::string& key, int fallback) const
{
    auto it = values_.find(key);
    return it == values_.end() || !it->second.isInteger() ? fallback
                                                          : static_cast<int>(it->second.asInteger());
}

std::string FilePreferenceStore::getString(const std::string& key, const std::string& fallback) const
{
    auto it = values_.find(key);
    return it == values_.end() || !it->second.isString() ? fallback : it->second.asString();
}

void FilePreferenceStore::setString(const std::string& key, const std::string& value)
{
    values_[key] = value;
    save();
}

void FilePreferenceStore::deleteKey(const std::string& key)
{
    if (values_.erase(key) != 0)
        save();
}

void FilePreferenceStore::setInt(const std::string& key, int value)
{
    values_[key] = value;
    save();
}

void FilePreferenceStore::deleteAll()
{
    values_.clear();
    save();
}

Value FilePreferenceStore::fileValue() const
{
    std::map<std::string, Value> numbers;
    std::map<std::string, Value> texts;
    for (const auto& [key, value] : values_)
        (value.isString() ? texts : numbers)[key] = value;
    if (!texts.empty())
        numbers[kTexts] = Value(texts);
    return Value(numbers);
}

void FilePreferenceStore::save() const
{
    const fs::path folder = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path temp = temporaryFileFor(file_);
    fs::remove(temp, ec);
    std::string failure = writeNewFileSynced(temp, writeValueText(fileValue()) + "\n");
    if (failure.empty() && ::rename(temp.c_str(), file_.c_str()) != 0)
    {
        failure = std::strerror(errno);
        fs::remove(temp, ec);
    }
    if (!failure.empty())
    {
        log::error("Cannot save the preference file " + file_.string() + ": " + failure);
        return;
    }
    syncFolder(folder);
}

std::unique_ptr<PreferenceStore> openUserPreferences()
{
    return std::make_unique<FilePreferenceStore>(userDataFolder() / "preferences.json");
}

} // namespace engine
