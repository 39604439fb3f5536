// The key-value store of preferences (integers and short texts): kept in a file in the user's data folder
// (platform/linux), or in memory for tests (headless).
#pragma once

#include "engine/core/Service.h"

#include <string>

namespace engine
{

/// Preferences by key: integers and short texts.
class PreferenceStore : public Service
{
  public:
    virtual bool hasKey(const std::string& key) const = 0;
    /// The stored value, or fallback when the key is absent.
    virtual int getInt(const std::string& key, int fallback = 0) const = 0;
    /// Stores a value; durable when the call returns (file store).
    virtual void setInt(const std::string& key, int value) = 0;
    /// The stored text, or fallback when the key is absent or holds a number.
    virtual std::string getString(const std::string& key, const std::string& fallback = {}) const = 0;
    /// Stores a text; durable when the call returns (file store).
    virtual void setString(const std::string& key, const std::string& value) = 0;
    /// Removes a key (nothing when absent); durable when the call returns (file store).
    virtual void deleteKey(const std::string& key) = 0;
    virtual void deleteAll() = 0;
};

} // namespace engine
