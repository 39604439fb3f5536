// The one schema of component types: each type registers its name, its fields (scene-set and code-set
// public fields) and the operations controls may bind to. Scene loading, cloning, dumps, scenario
// `expect` lines and tests all go through it.
//
// A component type declares `static void describe(engine::TypeBuilder<T>& type);` and its module's
// registration function (registerUiTypes, the game's registerGameTypes, ...) names it with
// registerComponent<T>("Name"); registerEngineTypes runs every engine module's at start. Field values
// travel as engine::Value; Codec<V> converts one field type.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Value.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine
{

class World;

/// A scene file error: names the file and the path of the key.
class SceneError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

/// Maps objects and components of an original subtree to their clones.
struct CloneMap
{
    std::unordered_map<const Tracked*, Tracked*> map;
    template <class T> T* find(T* original) const
    {
        auto it = map.find(original);
        return it == map.end() ? original : static_cast<T*>(it->second);
    }
};

/// What a field reader needs while a scene file is read.
class LoadContext
{
  public:
    LoadContext(World& world, std::string file) : world_(world), file_(std::move(file)) {}
    World& world() const { return world_; }
    /// The object with this scene-file id, or null.
    GameObject* findById(const std::string& id) const;
    void registerId(const std::string& id, GameObject& object);
    /// Runs after every object of the scene exists (references are resolved here).
    void later(std::function<void()> step) { later_.push_back(std::move(step)); }
    void runLater();
    /// Current key path, for messages ("objects[3].components[1].sprite").
    std::string keyPath;
    /// Throws a SceneError naming the file and the key path.
    [[noreturn]] void fail(const std::string& message) const;
    const std::string& file() const { return file_; }

  private:
    World& world_;
    std::string file_;
    std::unordered_map<std::string, GameObject*> ids_;
    std::vector<std::function<void()>> later_;
};

/// Converts one field type to and from a Value. Specialised for every field type the game uses.
template <class V, class Enable = void> struct Codec;

template <class V>
struct Codec<V, std::enable_if_t<std::is_arithmetic_v<V> || std::is_same_v<V, std::string>>>
{
    static Value write(const V& value) { return value; }
    static void read(V& value, const Value& data, LoadContext& context)
    {
        if constexpr (std::is_same_v<V, bool>)
        {
            if (!data.isBool())
                context.fail("expected true or false");
        }
        else if constexpr (std::is_same_v<V, std::string>)
        {
            if (!data.isString())
                context.fail("expected a string");
        }
        else if constexpr (std::is_integral_v<V>)
        {
            if (!data.isInteger())
                context.fail("expected a whole number");
        }
        else if (!data.isNumber())
            context.fail("expected a number");
        value = data.get<V>();
    }
    static void remap(V&, const CloneMap&) {}
};

namespace detail
{
void readFloats(float* out, int count, const Value& data, LoadContext& context);
std::string referencePath(const GameObject* object);
GameObject* resolveReference(const Value& data, LoadContext& context);
} // namespace detail

template <> struct Codec<Vec2>
{
    static Value write(const Vec2& v) { return Value::array({v.x, v.y}); }
    static void read(Vec2& v, const Value& data, LoadContext& context)
    {
        detail::readFloats(&v.x, 2, data, context);
    }
    static void remap(Vec2&, const CloneMap&) {}
};
template <> struct Codec<Vec3>
{
    static Value write(const Vec3& v) { return Value::array({v.x, v.y, v.z}); }
    static void read(Vec3& v, const Value& data, LoadContext& context)
    {
        detail::readFloats(&v.x, 3, data, context);
    }
    static void remap(Vec3&, const CloneMap&) {}
};
template <> struct Codec<Color>
{
    static Value write(const Color& c) { return Value::array({c.r, c.g, c.b, c.a}); }
    static void read(Color& c, const Value& data, LoadContext& context)
    {
        detail::readFloats(&c.r, 4, data, context);
    }
    static void remap(Color&, const CloneMap&) {}
};
template <> struct Codec<Quat>
{
    static Value write(const Quat& q) { return Value::array({q.x, q.y, q.z, q.w}); }
    static void read(Quat& q, const Value& data, LoadContext& context)
    {
        detail::readFloats(&q.x, 4, data, context);
    }
    static void remap(Quat&, const CloneMap&) {}
};

/// A reference field: in scene files the target object's id (for a component reference, the first
/// component of the field's type on that object); in dumps the target's path or null.
template <class T> struct Codec<Ref<T>>
{
    static Value write(const Ref<T>& ref)
    {
        if (!ref)
            return nullptr;
        if constexpr (std::is_same_v<T, GameObject>)
            return detail::referencePath(ref.get());
        else
            return detail::referencePath(&ref->gameObject());
    }
    static void read(Ref<T>& ref, const Value& data, LoadContext& context)
    {
        if (data.isNull())
        {
            ref.reset();
            return;
        }
        if (!data.isString())
            context.fail("expected an object id");
        std::string path = context.keyPath;
        context.later(
            [&ref, data, &context, path]
            {
                context.keyPath = path;
                GameObject* object = detail::resolveReference(data, context);
                if constexpr (std::is_same_v<T, GameObject>)
                    ref = object;
                else
                {
                    T* component = object->getComponent<T>();
                    if (!component)
                        context.fail("object '" + data.get<std::string>() +
                                     "' has no component of the field's type");
                    ref = component;
                }
            });
    }
    static void remap(Ref<T>& ref, const CloneMap& clones)
    {
        if (ref)
            ref = clones.find(ref.get());
    }
};

template <class V> struct Codec<std::vector<V>>
{
    static Value write(const std::vector<V>& list)
    {
        Value array = Value::array();
        for (const V& item : list)
            array.push_back(Codec<V>::write(item));
        return array;
    }
    static void read(std::vector<V>& list, const Value& data, LoadContext& context)
    {
        if (!data.isArray())
            context.fail("expected a list");
        std::string base = context.keyPath;
        list.clear();
        list.resize(data.size());
        for (size_t i = 0; i < data.size(); ++i)
        {
            context.keyPath = base + "[" + std::to_string(i) + "]";
            Codec<V>::read(list[i], data[i], context);
        }
        context.keyPath = base;
    }
    static void remap(std::vector<V>& list, const CloneMap& clones)
    {
        for (V& item : list)
            Codec<V>::remap(item, clones);
    }
};

template <class V, size_t N> struct Codec<std::array<V, N>>
{
    static Value write(const std::array<V, N>& list)
    {
        Value array = Value::array();
        for (const V& item : list)
            array.push_back(Codec<V>::write(item));
        return array;
    }
    static void read(std::array<V, N>& list, const Value& data, LoadContext& context)
    {
        if (!data.isArray() || data.size() != N)
            context.fail("expected a list of " + std::to_string(N));
        for (size_t i = 0; i < N; ++i)
            Codec<V>::read(list[i], data[i], context);
    }
    static void remap(std::array<V, N>&, const CloneMap&) {}
};

/// One registered field of a type (or of a record).
template <class Owner> struct FieldOf
{
    std::string name;
    std::function<Value(const Owner&)> write;
    std::function<void(Owner&, const Value&, LoadContext&)> read;
    std::function<void(Owner&, const CloneMap&)> remap;
};

template <class Owner, class V> FieldOf<Owner> makeField(std::string name, V Owner::*member)
{
    return {std::move(name), [member](const Owner& owner) { return Codec<V>::write(owner.*member); },
            [member](Owner& owner, const Value& data, LoadContext& context)
            { Codec<V>::read(owner.*member, data, context); },
            [member](Owner& owner, const CloneMap& clones) { Codec<V>::remap(owner.*member, clones); }};
}

/// A plain record type with fields in scene files (e.g. a body-area entry). The record declares
/// `static void describe(engine::RecordBuilder<R>& record);`.
template <class R> class RecordBuilder
{
  public:
    template <class V> RecordBuilder& field(std::string name, V R::*member)
    {
        fields.push_back(makeField(std::move(name), member));
        return *this;
    }
    std::vector<FieldOf<R>> fields;
};

template <class R> const std::vector<FieldOf<R>>& recordFields()
{
    static const std::vector<FieldOf<R>> fields = []
    {
        RecordBuilder<R> builder;
        R::describe(builder);
        return builder.fields;
    }();
    return fields;
}

/// Records: any class with `static void describe(RecordBuilder<R>&)`.
template <class R>
struct Codec<R, std::enable_if_t<std::is_invocable_v<decltype(&R::describe), RecordBuilder<R>&>>>
{
    static Value write(const R& record)
    {
        Value object = Value::object();
        for (const auto& field : recordFields<R>())
            object[field.name] = field.write(record);
        return object;
    }
    static void read(R& record, const Value& data, LoadContext& context)
    {
        if (!data.isObject())
            context.fail("expected a record");
        std::string base = context.keyPath;
        for (const auto& [key, member] : data.asObject())
        {
            context.keyPath = base + "." + key;
            const FieldOf<R>* found = nullptr;
            for (const auto& field : recordFields<R>())
                if (field.name == key)
                    found = &field;
            if (!found)
                context.fail("unknown field");
            found->read(record, member, context);
        }
        context.keyPath = base;
    }
    static void remap(R& record, const CloneMap& clones)
    {
        for (const auto& field : recordFields<R>())
            field.remap(record, clones);
    }
};

/// Event fields: a list of bound calls {"target": id, "component": type, "operation": name, "argument": v}.
template <> struct Codec<Event>
{
    static Value write(const Event& event);
    static void read(Event& event, const Value& data, LoadContext& context);
    static void remap(Event&, const CloneMap&) {}
};

/// Argument kind of a bindable operation.
enum class ArgKind
{
    None,
    Bool,
    Int,
    Float,
    String
};

/// One bindable operation of a type.
struct OperationInfo
{
    std::string name;
    ArgKind argument = ArgKind::None;
    std::function<void(Component&, const OperationArg&)> invoke;
};

/// Everything the engine knows of one component type.
struct TypeInfo
{
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::function<std::unique_ptr<Component>(const Component&)> clone;
    std::vector<FieldOf<Component>> fields;
    std::vector<OperationInfo> operations;

    const FieldOf<Component>* field(const std::string& fieldName) const;
    const OperationInfo* operation(const std::string& operationName) const;
};

/// Collects the fields and operations of component type T.
template <class T> class TypeBuilder
{
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class V, class Base> TypeBuilder& field(std::string name, V Base::*member)
    {
        static_assert(std::is_base_of_v<Base, T>);
        FieldOf<Base> typed = makeField(std::move(name), member);
        info_.fields.push_back(
            {typed.name, [w = typed.write](const Component& c) { return w(static_cast<const T&>(c)); },
             [r = typed.read](Component& c, const Value& j, LoadContext& ctx)
             { r(static_cast<T&>(c), j, ctx); },
             [m = typed.remap](Component& c, const CloneMap& clones) { m(static_cast<T&>(c), clones); }});
        return *this;
    }
    /// A read-only value computed by code (for dumps and `expect`).
    TypeBuilder& property(std::string name, std::function<Value(const T&)> read)
    {
        info_.fields.push_back(
            {std::move(name), [read](const Component& c) { return read(static_cast<const T&>(c)); },
             [](Component&, const Value&, LoadContext& ctx) { ctx.fail("this field is read-only"); },
             [](Component&, const CloneMap&) {}});
        return *this;
    }
    /// A value with a reader and a writer in code (for engine components whose state is private).
    template <class V>
    TypeBuilder& accessor(std::string name, std::function<V(const T&)> get,
                          std::function<void(T&, const V&)> set)
    {
        info_.fields.push_back({std::move(name),
                                [get](const Component& c)
                                { return Codec<V>::write(get(static_cast<const T&>(c))); },
                                [set](Component& c, const Value& j, LoadContext& ctx)
                                {
                                    V value{};
                                    Codec<V>::read(value, j, ctx);
                                    set(static_cast<T&>(c), value);
                                },
                                [](Component&, const CloneMap&) {}});
        return *this;
    }

    template <class Base> TypeBuilder& operation(std::string name, void (Base::*fn)())
    {
        info_.operations.push_back({std::move(name), ArgKind::None,
                                    [fn](Component& c, const OperationArg&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    template <class Base> TypeBuilder& operation(std::string name, void (Base::*fn)(bool))
    {
        return add(std::move(name), ArgKind::Bool, fn);
    }
    template <class Base> TypeBuilder& operation(std::string name, void (Base::*fn)(int))
    {
        return add(std::move(name), ArgKind::Int, fn);
    }
    template <class Base> TypeBuilder& operation(std::string name, void (Base::*fn)(float))
    {
        return add(std::move(name), ArgKind::Float, fn);
    }
    template <class Base> TypeBuilder& operation(std::string name, void (Base::*fn)(std::string))
    {
        return add(std::move(name), ArgKind::String, fn);
    }
    template <class Base> TypeBuilder& operation(std::string name, void (Base::*fn)(const std::string&))
    {
        return add(std::move(name), ArgKind::String, fn);
    }

  private:
    template <class Fn> TypeBuilder& add(std::string name, ArgKind kind, Fn fn)
    {
        info_.operations.push_back({std::move(name), kind,
                                    [fn](Component& c, const OperationArg& arg)
                                    {
                                        using Arg = std::decay_t<typename ArgOf<Fn>::type>;
                                        (static_cast<T&>(c).*fn)(std::get<Arg>(arg));
                                    }});
        return *this;
    }
    template <class Fn> struct ArgOf;
    template <class B, class A> struct ArgOf<void (B::*)(A)>
    {
        using type = A;
    };
    TypeInfo& info_;
};

/// All registered component types.
class TypeRegistry
{
  public:
    static TypeRegistry& instance();
    /// The type of this name, or null.
    const TypeInfo* find(const std::string& name) const;
    /// Adds a type; a name already taken by the same C++ type keeps its first registration, by another
    /// type it is a programming error (asserts and keeps the first).
    void add(std::unique_ptr<TypeInfo> info, const std::type_info& cppType);
    /// The type registered for a C++ type (its dynamic type), or null.
    const TypeInfo* find(const std::type_info& cppType) const;
    /// The registered information of a C++ type, or null.
    template <class T> const TypeInfo* of() const { return find(typeid(T)); }
    std::vector<const TypeInfo*> all() const;

  private:
    std::map<std::string, std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::type_index, const TypeInfo*> byCppType_;
};

/// Registers component type T under `name` (the name scene files and scripts use), with the fields and
/// operations its `describe` lists. Registering it again does nothing.
template <class T> void registerComponent(const std::string& name)
{
    if (TypeRegistry::instance().of<T>())
        return;
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->create = [] { return std::make_unique<T>(); };
    info->clone = [](const Component& original)
    { return std::make_unique<T>(static_cast<const T&>(original)); };
    TypeBuilder<T> builder(*info);
    T::describe(builder);
    TypeRegistry::instance().add(std::move(info), typeid(T));
}

/// Creates a registered component by type name (null for an unknown name).
std::unique_ptr<Component> createComponent(const std::string& typeName);

/// Every field of a component as a record (plus "enabled").
Value dumpFields(const Component& component);

} // namespace engine
