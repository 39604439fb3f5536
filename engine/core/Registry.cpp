/*
 * Converts scene data into field values and bound calls and back, and keeps the tables that let
 * component types be found by name. Reading has two passes: readers store plain values at once and
 * queue a step for each reference, then runLater resolves those ids when the objects have been
 * registered. Bad data ends the read by an exception from LoadContext::fail, so keyPath has to
 * name the current key before a value is checked. A component type must be registered before scene
 * data names it, because lookups add no entry.
 */
#include "engine/core/Registry.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <cassert>

namespace engine
{

GameObject* LoadContext::findById(const std::string& id) const
{
    auto it = ids_.find(id);
    return it == ids_.end() ? nullptr : it->second;
}

void LoadContext::registerId(const std::string& id, GameObject& object)
{
    // emplace leaves an existing entry alone, so when an id comes twice the first object keeps it
    // and the second one throws.
    if (!ids_.emplace(id, &object).second)
        fail("duplicate object id '" + id + "'");
}

void LoadContext::runLater()
{
    // The size is read again on each pass, so a step queued by a running step still runs in this
    // loop. If a step throws, the list is not cleared.
    for (size_t i = 0; i < later_.size(); ++i)
        later_[i]();
    later_.clear();
}

void LoadContext::fail(const std::string& message) const
{
    // With keyPath "objects[3].sprite" in file "menu.json" the text reads "menu.json:
    // objects[3].sprite: expected a string".
    throw SceneError(file_ + ": " + (keyPath.empty() ? std::string("(top)") : keyPath) + ": " + message);
}

namespace detail
{
// Callers pass the address of a first member, such as &v.x, so the target type must hold its
// floats one after another in list order.
void readFloats(float* out, int count, const Value& data, LoadContext& context)
{
    if (!data.isArray() || static_cast<int>(data.size()) != count)
        context.fail("expected a list of " + std::to_string(count) + " numbers");
    for (int i = 0; i < count; ++i)
    {
        if (!data[static_cast<size_t>(i)].isNumber())
            context.fail("expected a list of " + std::to_string(count) + " numbers");
        // Values are stored as they pass: for [1, 2, "x"] the first two are already written when
        // the third throws.
        out[i] = data[static_cast<size_t>(i)].get<float>();
    }
}

std::string referencePath(const GameObject* object)
{
    return object ? object->path() : std::string();
}

// Never returns null, since fail throws. An id registered after this call would be missed, which
// is why callers run it from a later() step.
GameObject* resolveReference(const Value& data, LoadContext& context)
{
    const std::string& id = data.asString();
    GameObject* object = context.findById(id);
    if (!object)
        context.fail("no object with id '" + id + "' in the scene");
    return object;
}
} // namespace detail

Value Codec<Event>::write(const Event& event)
{
    Value list = Value::array();
    for (const BoundCall* call : event.boundCalls())
    {
        // The target goes out as the object's path, or as empty text when it is unset or
        // destroyed, whereas read expects a scene-file id.
        Value entry = Value::object({{"target", detail::referencePath(call->target.get())},
                                     {"component", call->component},
                                     {"operation", call->operation}});
        std::visit(
            [&](const auto& value)
            {
                // A call without an argument gets no "argument" key at all, which is the form read
                // demands for ArgKind::None.
                if constexpr (!std::is_same_v<std::decay_t<decltype(value)>, std::monostate>)
                    entry["argument"] = value;
            },
            call->argument);
        list.push_back(entry);
    }
    return list;
}

void Codec<Event>::read(Event& event, const Value& data, LoadContext& context)
{
    if (!data.isArray())
        context.fail("expected a list of calls");
    // The new list replaces the old calls instead of adding to them.
    event.clear();
    std::string base = context.keyPath;
    for (size_t i = 0; i < data.size(); ++i)
    {
        context.keyPath = base + "[" + std::to_string(i) + "]";
        const Value& entry = data[i];
        const Value* targetName = entry.find("target");
        const Value* componentName = entry.find("component");
        const Value* operationName = entry.find("operation");
        if (!targetName || !targetName->isString() || !componentName || !componentName->isString() ||
            !operationName || !operationName->isString())
            context.fail("a call needs \"target\", \"component\" and \"operation\" strings");
        const TypeInfo* type = TypeRegistry::instance().find(componentName->asString());
        if (!type)
            context.fail("unknown component type '" + componentName->asString() + "'");
        const OperationInfo* operation = type->operation(operationName->asString());
        if (!operation)
            context.fail("'" + type->name + "' has no operation '" + operationName->asString() + "'");
        BoundCall call;
        call.component = type->name;
        call.operation = operation->name;
        const Value* argument = entry.find("argument");
        // The alternative stored in call.argument must match the operation's kind exactly: the
        // invoker built by TypeBuilder takes it out with std::get, which throws on any other type.
        bool fits = false;
        switch (operation->argument)
        {
        case ArgKind::None:
            fits = !argument;
            break;
        case ArgKind::Bool:
            fits = argument && argument->isBool();
            if (fits)
                call.argument = argument->asBool();
            break;
        case ArgKind::Int:
            fits = argument && argument->isInteger();
            if (fits)
                call.argument = argument->get<int>();
            break;
        case ArgKind::Float:
            fits = argument && argument->isNumber();
            if (fits)
                call.argument = argument->get<float>();
            break;
        case ArgKind::String:
            fits = argument && argument->isString();
            if (fits)
                call.argument = argument->asString();
            break;
        }
        if (!fits)
            context.fail("argument does not fit operation '" + operation->name + "'");
        event.add(std::move(call));
        std::string path = context.keyPath;
        std::string target = targetName->asString();
        // The call was just appended, so its index is size - 1: the third call gets 2. The queued
        // step uses it to find the call again.
        int index = event.size() - 1;
        // The step holds event and context by reference, so both must stay at the same address
        // until runLater. The path and target are copies because keyPath moves on with the next
        // entry.
        context.later(
            [&event, &context, path, target, index]
            {
                context.keyPath = path;
                GameObject* object = detail::resolveReference(target, context);
                event.setTarget(index, object);
            });
    }
    context.keyPath = base;
}

// The first match wins, so the "enabled" field that TypeRegistry::add puts in front hides a
// described field of that name.
const FieldOf<Component>* TypeInfo::field(const std::string& fieldName) const
{
    for (const auto& candidate : fields)
        if (candidate.name == fieldName)
            return &candidate;
    return nullptr;
}

const OperationInfo* TypeInfo::operation(const std::string& operationName) const
{
    for (const auto& candidate : operations)
        if (candidate.name == operationName)
            return &candidate;
    return nullptr;
}

TypeRegistry& TypeRegistry::instance()
{
    static TypeRegistry registry;
    return registry;
}

const TypeInfo* TypeRegistry::find(const std::string& name) const
{
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

// Matches the exact type only: a class derived from a registered one is not found through its
// base.
const TypeInfo* TypeRegistry::find(const std::type_info& cppType) const
{
    auto it = byCppType_.find(std::type_index(cppType));
    return it == byCppType_.end() ? nullptr : it->second;
}

void TypeRegistry::add(std::unique_ptr<TypeInfo> info, const std::type_info& cppType)
{
    // A taken name drops the new info before either map changes. With asserts compiled out, a
    // second C++ type under that name stays unregistered, and of<T>() still gives null for it.
    if ([[maybe_unused]] const TypeInfo* taken = find(info->name))
    {
        assert(taken == find(cppType) && "two component types registered under one name");
        return;
    }
    info->fields.insert(info->fields.begin(),
                        FieldOf<Component>{"enabled", [](const Component& c) { return Value(c.enabled()); },
                                           [](Component& c, const Value& data, LoadContext& ctx)
                                           {
                                               if (!data.isBool())
                                                   ctx.fail("expected true or false");
                                               c.setEnabled(data.asBool());
                                           },
                                           [](Component&, const CloneMap&) {}});
    // Both maps share one TypeInfo: types_ owns it and this one borrows it. The pointer stays
    // valid because moving the unique_ptr below does not move the object.
    byCppType_[std::type_index(cppType)] = info.get();
    std::string name = info->name;
    types_[name] = std::move(info);
}

// The list is in name order, whatever the order of registration, because types_ is a sorted map.
std::vector<const TypeInfo*> TypeRegistry::all() const
{
    std::vector<const TypeInfo*> list;
    for (const auto& [name, info] : types_)
        list.push_back(info.get());
    return list;
}

std::unique_ptr<Component> createComponent(const std::string& typeName)
{
    const TypeInfo* info = TypeRegistry::instance().find(typeName);
    return info ? info->create() : nullptr;
}

Value dumpFields(const Component& component)
{
    Value fields = Value::object();
    // A component without type information gives an empty record. Computed properties and
    // accessors sit in the same field list, so their getters run here too.
    if (const TypeInfo* info = component.typeInfo())
        for (const auto& field : info->fields)
            fields[field.name] = field.write(component);
    return fields;
}

} // namespace engine
