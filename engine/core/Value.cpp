/*
 * Builds, reads and compares value trees, whose records are vectors searched by binary search. A
 * missing key is inserted where the search ends, which keeps keys sorted and unique without a
 * separate sort. Typed reads assert the kind and, with asserts compiled out, fall back to false,
 * zero or a shared empty object. Keyed writes and push_back first turn a null into a container, so
 * a tree can grow from a default Value.
 */
#include "engine/core/Value.h"

#include <algorithm>
#include <cassert>

namespace engine
{

namespace
{

/// The first entry whose key is not less than `key`.
template <class Members> auto lowerBound(Members& members, std::string_view key)
{
    return std::lower_bound(members.begin(), members.end(), key,
                            [](const Value::Member& member, std::string_view wanted)
                            { return std::string_view(member.first) < wanted; });
}

const Value& nullValue()
{
    static const Value null;
    return null;
}

} // namespace

Value Value::array(std::initializer_list<Value> elements)
{
    Value list;
    list.data_ = Array(elements);
    return list;
}

Value Value::object(std::initializer_list<Member> members)
{
    Value record;
    // Set before the loop so that no members gives an empty record, not a null.
    record.data_ = Object();
    for (const Member& member : members)
        record[member.first] = member.second;
    return record;
}

bool Value::asBool() const
{
    assert(isBool());
    return isBool() && std::get<bool>(data_);
}

std::int64_t Value::asInteger() const
{
    assert(isInteger());
    return isInteger() ? std::get<std::int64_t>(data_) : 0;
}

double Value::asDouble() const
{
    assert(isNumber());
    if (isInteger())
        return static_cast<double>(std::get<std::int64_t>(data_));
    return kind() == Kind::Number ? std::get<double>(data_) : 0.0;
}

const std::string& Value::asString() const
{
    assert(isString());
    static const std::string none;
    return isString() ? std::get<std::string>(data_) : none;
}

const Value::Array& Value::asArray() const
{
    assert(isArray());
    static const Array none;
    return isArray() ? std::get<Array>(data_) : none;
}

const Value::Object& Value::asObject() const
{
    assert(isObject());
    static const Object none;
    return isObject() ? std::get<Object>(data_) : none;
}

size_t Value::size() const
{
    if (isArray())
        return std::get<Array>(data_).size();
    if (isObject())
        return std::get<Object>(data_).size();
    return 0;
}

const Value& Value::operator[](size_t index) const
{
    assert(index < size() && isArray());
    return index < size() && isArray() ? std::get<Array>(data_)[index] : nullValue();
}

Value& Value::operator[](size_t index)
{
    // Unlike the const overload there is no fallback, since a shared null must not be handed out
    // for writing.
    assert(index < size() && isArray());
    return std::get<Array>(data_)[index];
}

// The reference points into the record's vector, so adding another key may invalidate it.
Value& Value::operator[](std::string_view key)
{
    if (isNull())
        data_ = Object();
    assert(isObject());
    Object& members = std::get<Object>(data_);
    auto it = lowerBound(members, key);
    if (it == members.end() || it->first != key)
        it = members.emplace(it, std::string(key), Value());
    return it->second;
}

const Value* Value::find(std::string_view key) const
{
    if (!isObject())
        return nullptr;
    const Object& members = std::get<Object>(data_);
    auto it = lowerBound(members, key);
    return it != members.end() && it->first == key ? &it->second : nullptr;
}

void Value::push_back(Value element)
{
    if (isNull())
        data_ = Array();
    assert(isArray());
    std::get<Array>(data_).push_back(std::move(element));
}

bool operator==(const Value& a, const Value& b)
{
    if (a.isNumber() && b.isNumber())
    {
        // Two whole numbers compare as int64, because a double cannot tell 9007199254740992 from
        // 9007199254740993.
        if (a.isInteger() && b.isInteger())
            return a.asInteger() == b.asInteger();
        return a.asDouble() == b.asDouble();
    }
    // Differing kinds are unequal; lists and records compare their entries through this operator
    // again, so [2] equals [2.0].
    return a.data_ == b.data_;
}

} // namespace engine
