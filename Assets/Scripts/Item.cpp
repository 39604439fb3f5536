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

void Item::setId(int id)
{
    id_ = id;
}

const std::string& Item::getName() const
{
    return name_;
}

void Item::setName(std::string name)
{
    name_ = std::move(name);
}

const std::string& Item::getType() const
{
    return type_;
}

void Item::setType(std::string type)
{
    type_ = std::move(type);
}

const std::string& Item::getGroup() const
{
    return group_;
}

void Item::setGroup(std::string group)
{
    group_ = std::move(group);
}
