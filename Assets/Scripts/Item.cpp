/*
 * A plain holder: the constructor moves its strings into place, and the getters hand out
 * references that stay valid while the Item lives.
 */
#include "Scripts/Item.h"

#include <utility>

Item::Item(int id, std::string name, std::string type, std::string group)
    : id_(id), name_(std::move(name)), type_(std::move(type)), group_(std::move(group))
{
}

int Item::getId() const
{
    return id_;
}

const std::string& Item::getName() const
{
    return name_;
}

const std::string& Item::getType() const
{
    return type_;
}

const std::string& Item::getGroup() const
{
    return group_;
}
