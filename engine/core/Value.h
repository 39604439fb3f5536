// A small tree value: null, true/false, a whole number, a number, a string, a list or a record. Field
// values travel as Values between components and everything that reads or writes them (scene files,
// dumps, scenario `expect` lines). A record's keys are kept sorted, so a record prints in key order
// whatever order it was built in. The text form (JSON) lives in the reflect module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace engine
{

/// A null, bool, whole number (int64), number (double), string, list or record value.
class Value
{
  public:
    /// A record entry: key and value.
    using Member = std::pair<std::string, Value>;
    /// A list's elements.
    using Array = std::vector<Value>;
    /// A record's entries, sorted by key, keys unique.
    using Object = std::vector<Member>;

    enum class Kind
    {
        Null,
        Bool,
        Integer,
        Number,
        String,
        Array,
        Object
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool value) : data_(value) {}
    /// Any whole number type but bool; an unsigned value above the int64 range becomes a number.
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    Value(T value)
    {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t))
        {
            if (value > static_cast<T>(INT64_MAX))
            {
                data_ = static_cast<double>(value);
                return;
            }
        }
        data_ = static_cast<std::int64_t>(value);
    }
    Value(float value) : data_(static_cast<double>(value)) {}
    Value(double value) : data_(value) {}
    Value(std::string value) : data_(std::move(value)) {}
    Value(std::string_view value) : data_(std::string(value)) {}
    Value(const char* value) : data_(std::string(value)) {}
    /// A list of the converted elements.
    template <class T, std::enable_if_t<std::is_constructible_v<Value, const T&>, int> = 0>
    Value(const std::vector<T>& list) : data_(Array(list.begin(), list.end()))
    {
    }
    /// A record of the converted values.
    template <class T, class Less, std::enable_if_t<std::is_constructible_v<Value, const T&>, int> = 0>
    Value(const std::map<std::string, T, Less>& record)
    {
        Object members;
        members.reserve(record.size());
        for (const auto& [key, item] : record)
            members.emplace_back(key, Value(item));
        data_ = std::move(members);
    }

    /// A list of these elements (none by default).
    static Value array(std::initializer_list<Value> elements = {});
    /// A record of these entries (none by default); a repeated key keeps its last value.
    static Value object(std::initializer_list<Member> members = {});

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isBool() const { return kind() == Kind::Bool; }
    /// A whole number (as written: "2" is one, "2.0" is not).
    bool isInteger() const { return kind() == Kind::Integer; }
    /// A whole number or any other number.
    bool isNumber() const { return isInteger() || kind() == Kind::Number; }
    bool isString() const { return kind() == Kind::String; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isObject() const { return kind() == Kind::Object; }

    /// The typed contents; calling one that does not fit the kind is a programming error (asserts).
    bool asBool() const;
    std::int64_t asInteger() const;
    /// A number of either kind as a double.
    double asDouble() const;
    const std::string& asString() const;
    const Array& asArray() const;
    const Object& asObject() const;

    /// The contents as T (bool, any arithmetic type, std::string); numbers convert like static_cast.
    template <class T> T get() const
    {
        if constexpr (std::is_same_v<T, bool>)
            return asBool();
        else if constexpr (std::is_same_v<T, std::string>)
            return asString();
        else if constexpr (std::is_integral_v<T>)
            return isInteger() ? static_cast<T>(asInteger()) : static_cast<T>(asDouble());
        else
            return static_cast<T>(asDouble());
    }

    /// Elements of a list, entries of a record, 0 for anything else.
    size_t size() const;
    bool empty() const { return size() == 0; }
    /// A list's element (index in range).
    const Value& operator[](size_t index) const;
    Value& operator[](size_t index);
    /// A record's value of `key`, added as null when absent; a null value becomes an empty record first.
    Value& operator[](std::string_view key);
    /// A record's value of `key`, or null when absent or not a record.
    const Value* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    /// Appends to a list; a null value becomes an empty list first.
    void push_back(Value element);

    /// Deep equality; numbers compare by value whatever their kind (2 == 2.0).
    friend bool operator==(const Value& a, const Value& b);

  private:
    std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, Array, Object> data_;
};

} // namespace engine
