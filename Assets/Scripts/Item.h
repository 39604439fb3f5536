// The wardrobe's catalogue record: one garment or accessory of an item list, as read from its XML
// resource. A plain value; the box's item list owns its items.
#pragma once

#include <string>

/// One catalogue entry: id (1, 2, 3, ... in list order), icon sprite name, free type text, body group.
class Item
{
  public:
    /// Stores the four values as given, without any check.
    Item(int id, std::string name, std::string type, std::string group);

    /// The item's number; the item with id k stands at list position k - 1.
    int getId() const;
    /// Resource name of the icon sprite; with "_yer" appended, of the sprite worn on the body.
    const std::string& getName() const;
    /// Free text from the list; no rule reads it.
    const std::string& getType() const;
    /// The body area (group) the item is worn on.
    const std::string& getGroup() const;

  private:
    int id_;
    std::string name_;
    std::string type_;
    std::string group_;
};
