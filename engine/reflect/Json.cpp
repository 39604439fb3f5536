// Design note: reading goes through the parser's event interface straight into Values (no document of
// the parser's own type in between); writing turns the Value into the parser's document and lets it
// print, which keeps the number format the dumps and saved files always had.
#include "engine/reflect/Json.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace engine
{

namespace
{

using nlohmann::json;

/// Builds a Value from the parser's events; stops when nesting passes the limit.
class ValueBuilder
{
  public:
    // A maxDepth of zero or less means no limit, as open() checks only positive ones.
    explicit ValueBuilder(int maxDepth) : maxDepth_(maxDepth) {}

    // The parser calls these handlers in text order, and a false return stops the parse.
    bool null() { return add(Value()); }
    bool boolean(bool value) { return add(Value(value)); }
    bool number_integer(json::number_integer_t value) { return add(Value(value)); }
    bool number_unsigned(json::number_unsigned_t value) { return add(Value(value)); }
    bool number_float(json::number_float_t value, const json::string_t&) { return add(Value(value)); }
    bool string(json::string_t& value) { return add(Value(std::move(value))); }
    // JSON text has no binary values, so this handler exists only to complete the parser's
    // interface.
    bool binary(json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(Value::object()); }
    bool key(json::string_t& name)
    {
        // Kept until the member's value arrives. A nested record may overwrite it, because the
        // outer member's slot has been taken by then.
        key_ = std::move(name);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Value::array()); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& failure)
    {
        error = failure.what();
        return false;
    }

    Value result;
    std::string error;

  private:
    /// Places a value in the open list or record, or as the result.
    Value* place(Value value)
    {
        // Nothing is open, so this is the outermost value of the text.
        if (open_.empty())
        {
            result = std::move(value);
            return &result;
        }
        Value& parent = *open_.back();
        if (parent.isArray())
        {
            parent.push_back(std::move(value));
            // The pointer stays good while the child is open: the parent list gets its next
            // element only after the child has closed, so it cannot reallocate in between.
            return &parent[parent.size() - 1];
        }
        Value& slot = parent[key_];
        slot = std::move(value);
        return &slot;
    }
    bool add(Value value)
    {
        place(std::move(value));
        return true;
    }
    bool open(Value container)
    {
        // Counts the containers already open. With a limit of 2, "[[1]]" passes with counts 0 and
        // 1, while the third bracket of "[[[" finds 2 open and is refused. Plain values do not
        // count.
        if (maxDepth_ > 0 && static_cast<int>(open_.size()) >= maxDepth_)
        {
            error = "nested deeper than " + std::to_string(maxDepth_) + " levels";
            return false;
        }
        // The container is put into its parent while still empty and then filled in place, so
        // close() has only to drop the pointer.
        open_.push_back(place(std::move(container)));
        return true;
    }
    bool close()
    {
        open_.pop_back();
        return true;
    }

    int maxDepth_;
    std::string key_;
    // The containers being filled, outermost first. The pointers own nothing and lead into result,
    // so the builder must stay where it is during a parse.
    std::vector<Value*> open_;
};

json toJson(const Value& value)
{
    switch (value.kind())
    {
    case Value::Kind::Null:
        return nullptr;
    case Value::Kind::Bool:
        return value.asBool();
    case Value::Kind::Integer:
        return value.asInteger();
    case Value::Kind::Number:
        return value.asDouble();
    case Value::Kind::String:
        return value.asString();
    case Value::Kind::Array:
    {
        // Starting from an explicit array makes an empty list print as [] and not as null; the
        // record below does the same for {}.
        json list = json::array();
        for (const Value& element : value.asArray())
            list.push_back(toJson(element));
        return list;
    }
    case Value::Kind::Object:
        break;
    }
    json record = json::object();
    for (const auto& [key, member] : value.asObject())
        record[key] = toJson(member);
    return record;
}

class JsonText : public ValueTextFormat
{
  public:
    std::optional<Value> parse(std::string_view text, const TextOptions& options,
                               std::string& error) const override
    {
        return parseJson(text, options, error);
    }
    std::string write(const Value& value, int indent) const override { return writeJson(value, indent); }
};

} // namespace

std::optional<Value> parseJson(std::string_view text, const TextOptions& options, std::string& error)
{
    ValueBuilder builder(options.maxDepth);
    // The literal true makes the parser insist on the end of the text after the value, so "1 2" is
    // an error. The last argument lets it skip comments.
    if (!json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json, true,
                         options.comments))
    {
        // The builder's own message, such as the depth limit, comes through here as well as the
        // parser's; the fixed text covers a stop that left none.
        error = builder.error.empty() ? std::string("not a JSON text") : builder.error;
        return std::nullopt;
    }
    // The result is a member of the builder, which a plain return would copy; the move avoids that
    // for a large tree.
    return std::move(builder.result);
}

std::string writeJson(const Value& value, int indent)
{
    // NaN and infinity have no JSON form and print as null, so they do not survive a round trip.
    return toJson(value).dump(indent);
}

void installJsonText()
{
    // Static because its address is handed over and must outlive this call; calling again passes
    // the same object.
    static const JsonText format;
    setValueTextFormat(&format);
}

} // namespace engine
