// The key-value store of integer preferences: kept in a file in the user's data folder
// (platform/linux), or in memory for tests (headless).
#pragma once

#include "engine/core/Service.h"

#include <string>

namespace engine
{

/// Integer preferences by key.
class PreferenceStore : public Service
{
  public:
    virtual bool hasKey(const std::string& key) const = 0;
    /// The stored value, or fallback when the key is absent.
    virtual int getInt(const std::string& key, int fallback = 0) const = 0;
    /// Stores a value; durable when the call returns (file store).
    virtual void setInt(const std::string& key, int value) = 0;
    virtual void deleteAll() = 0;
};

} // namespace engine
