#include "engine/reflect/Registry.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine
{

GameObject* LoadContext::findById(const std::string& id) const
{
    auto it = ids_.find(id);
    return it == ids_.end() ? nullptr : it->second;
}

void LoadContext::registerId(const std::string& id, GameObject& object)
{
    if (!ids_.emplace(id, &object).second)
        fail("duplicate object id '" + id + "'");
}

void LoadContext::runLater()
{
    for (size_t i = 0; i < later_.size(); ++i)
        later_[i]();
    later_.clear();
}

void LoadContext::fail(const std::string& message) const
{
    throw SceneError(file_ + ": " + (keyPath.empty() ? std::string("(top)") : keyPath) + ": " + message);
}

namespace detail
{
void readFloats(float* out, int count, const nlohmann::json& json, LoadContext& context)
{
    if (!json.is_array() || static_cast<int>(json.size()) != count)
        context.fail("expected a list of " + std::to_string(count) + " numbers");
    for (int i = 0; i < count; ++i)
    {
        if (!json[static_cast<size_t>(i)].is_number())
            context.fail("expected a list of " + std::to_string(count) + " numbers");
        out[i] = json[static_cast<size_t>(i)].get<float>();
    }
}

std::string referencePath(const GameObject* object)
{
    return object ? object->path() : std::string();
}

GameObject* resolveReference(const nlohmann::json& json, LoadContext& context)
{
    std::string id = json.get<std::string>();
    GameObject* object = context.findById(id);
    if (!object)
        context.fail("no object with id '" + id + "' in the scene");
    return object;
}
} // namespace detail

nlohmann::json Codec<Event>::write(const Event& event)
{
    nlohmann::json list = nlohmann::json::array();
    for (const BoundCall* call : event.boundCalls())
    {
        nlohmann::json entry = {{"target", detail::referencePath(call->target.get())},
                                {"component", call->component},
                                {"operation", call->operation}};
        std::visit(
            [&](const auto& value)
            {
                if constexpr (!std::is_same_v<std::decay_t<decltype(value)>, std::monostate>)
                    entry["argument"] = value;
            },
            call->argument);
        list.push_back(entry);
    }
    return list;
}

void Codec<Event>::read(Event& event, const nlohmann::json& json, LoadContext& context)
{
    if (!json.is_array())
        context.fail("expected a list of calls");
    event.clear();
    std::string base = context.keyPath;
    for (size_t i = 0; i < json.size(); ++i)
    {
        context.keyPath = base + "[" + std::to_string(i) + "]";
        const nlohmann::json& entry = json[i];
        if (!entry.is_object() || !entry.contains("target") || !entry["target"].is_string() ||
            !entry.contains("component") || !entry["component"].is_string() || !entry.contains("operation") ||
            !entry["operation"].is_string())
            context.fail("a call needs \"target\", \"component\" and \"operation\" strings");
        const TypeInfo* type = TypeRegistry::instance().find(entry["component"].get<std::string>());
        if (!type)
            context.fail("unknown component type '" + entry["component"].get<std::string>() + "'");
        const OperationInfo* operation = type->operation(entry["operation"].get<std::string>());
        if (!operation)
            context.fail("'" + type->name + "' has no operation '" + entry["operation"].get<std::string>() +
                         "'");
        BoundCall call;
        call.component = type->name;
        call.operation = operation->name;
        const nlohmann::json* argument = entry.contains("argument") ? &entry["argument"] : nullptr;
        bool fits = false;
        switch (operation->argument)
        {
        case ArgKind::None:
            fits = !argument;
            break;
        case ArgKind::Bool:
            fits = argument && argument->is_boolean();
            if (fits)
                call.argument = argument->get<bool>();
            break;
        case ArgKind::Int:
            fits = argument && argument->is_number_integer();
            if (fits)
                call.argument = argument->get<int>();
            break;
        case ArgKind::Float:
            fits = argument && argument->is_number();
            if (fits)
                call.argument = argument->get<float>();
            break;
        case ArgKind::String:
            fits = argument && argument->is_string();
            if (fits)
                call.argument = argument->get<std::string>();
            break;
        }
        if (!fits)
            context.fail("argument does not fit operation '" + operation->name + "'");
        event.add(std::move(call));
        std::string path = context.keyPath;
        std::string target = entry["target"].get<std::string>();
        int index = event.size() - 1;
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

const TypeInfo* TypeRegistry::find(const std::type_info& cppType) const
{
    auto it = byCppType_.find(std::type_index(cppType));
    return it == byCppType_.end() ? nullptr : it->second;
}

void TypeRegistry::add(std::unique_ptr<TypeInfo> info, const std::type_info& cppType)
{
    info->fields.insert(info->fields.begin(),
                        FieldOf<Component>{"enabled",
                                           [](const Component& c) { return nlohmann::json(c.enabled()); },
                                           [](Component& c, const nlohmann::json& j, LoadContext& ctx)
                                           {
                                               if (!j.is_boolean())
                                                   ctx.fail("expected true or false");
                                               c.setEnabled(j.get<bool>());
                                           },
                                           [](Component&, const CloneMap&) {}});
    byCppType_[std::type_index(cppType)] = info.get();
    std::string name = info->name;
    types_[name] = std::move(info);
}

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

nlohmann::json dumpFields(const Component& component)
{
    nlohmann::json fields = nlohmann::json::object();
    if (const TypeInfo* info = component.typeInfo())
        for (const auto& field : info->fields)
            fields[field.name] = field.write(component);
    return fields;
}

} // namespace engine
