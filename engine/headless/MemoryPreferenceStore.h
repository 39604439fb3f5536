// Preferences kept only in memory, for tests and runs that must not touch the user's files.
#pragma once

#include "engine/services/Preferences.h"

#include "engine/core/Value.h"

#include <map>

namespace engine
{

/// Preferences kept only in memory.
class MemoryPreferenceStore : public PreferenceStore
{
  public:
    // True for a value of either type, so a key can exist while the getter of the other type still
    // returns its fallback.
    bool hasKey(const std::string& key) const override { return values_.count(key) != 0; }
    int getInt(const std::string& key, int fallback = 0) const override
    {
        auto it = values_.find(key);
        // A stored string is not parsed: after setString("level", "3"), getInt("level", 1) returns
        // 1.
        return it == values_.end() || !it->second.isInteger() ? fallback
                                                              : static_cast<int>(it->second.asInteger());
    }
    void setInt(const std::string& key, int value) override { values_[key] = value; }
    std::string getString(const std::string& key, const std::string& fallback = {}) const override
    {
        auto it = values_.find(key);
        return it == values_.end() || !it->second.isString() ? fallback : it->second.asString();
    }
    void setString(const std::string& key, const std::string& value) override { values_[key] = value; }
    void deleteKey(const std::string& key) override { values_.erase(key); }
    void deleteAll() override { values_.clear(); }

  private:
    // Integers and strings share one map, so setting a key replaces its earlier value and type; a
    // key cannot hold both at once.
    std::map<std::string, Value> values_;
};

} // namespace engine
