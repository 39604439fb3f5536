// Preferences kept only in memory, for tests and runs that must not touch the user's files.
#pragma once

#include "engine/services/Preferences.h"

#include <map>

namespace engine
{

/// Preferences kept only in memory.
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

} // namespace engine
