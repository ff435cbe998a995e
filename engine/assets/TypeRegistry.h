// TypeRegistry: the names, factories and designer fields of components, settings assets, nested
// records and enums, so data files can build them by their full dotted type name. Registration
// is explicit (each module has a Register…Types function) and process-wide, like type metadata.
//
//   RegisterComponent<Human>("Orvekin.Gameplay.Human").Field("immuneToFlask", &Human::immuneToFlask);
//   // or, for private fields, a static member:  static void Describe(TypeBuilder<Human>& t);
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"
#include "engine/assets/DataRanges.h"
#include "engine/assets/FieldCodec.h"
#include "engine/assets/LoadContext.h"
#include "engine/core/Component.h"
#include "engine/core/TypeNames.h"

namespace Engine {

/// What a registered type is.
enum class TypeKind { Component, Asset, Record };

/// One designer field: its name and how to read it from JSON into an instance.
struct FieldInfo {
    std::string name;
    std::function<void(void* instance, const nlohmann::json& value, LoadContext& ctx)> read;
};

/// Everything the loaders know about a type.
struct TypeInfo {
    std::string name;
    TypeKind kind = TypeKind::Record;
    std::type_index type = typeid(void);
    std::vector<FieldInfo> fields;
    std::vector<std::string> lineage;  ///< this type's name, then its registered bases' names
    uint8_t hookBits = 0;
    std::function<std::unique_ptr<Component>()> makeComponent;
    std::function<std::unique_ptr<Asset>()> makeAsset;

    const FieldInfo* FindField(std::string_view field) const;
    /// Comma-separated field names, for "unknown field" messages.
    std::string FieldList() const;
    /// True when this type is `typeName` or derives from it (by registered bases).
    bool IsA(std::string_view typeName) const;
};

/// Names of an enum's values.
struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, long long>> values;
};

/// The process-wide registry.
class TypeRegistry {
public:
    static TypeRegistry& Instance();
    /// Adds or replaces (same name and C++ type) a type.
    TypeInfo& Add(TypeInfo info);
    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    void AddEnum(std::type_index type, EnumInfo info) { enums_[type] = std::move(info); }
    const EnumInfo* FindEnum(std::type_index type) const;

private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
    // Looked up by string_view on every component a data file names: no temporary string.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, TypeInfo*, NameHash, std::equal_to<>> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::unordered_map<std::type_index, EnumInfo> enums_;
};

/// Reads every key of a JSON object into an instance of a registered type; unknown keys are errors.
void ReadFields(const TypeInfo& type, void* instance, const nlohmann::json& fields, LoadContext& ctx,
                std::initializer_list<std::string_view> reservedKeys = {});

/// Fluent field registration for T.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    /// Inherits the fields of an already registered base class B.
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>, "Base<B>() needs B to be a base of T");
        const TypeInfo* base = TypeRegistry::Instance().Find(typeid(B));
        if (!base) throw Error(ErrorKind::Argument, "Register the base of " + info_.name + " before it");
        for (const FieldInfo& f : base->fields) {
            auto read = f.read;
            info_.fields.push_back({f.name, [read](void* p, const nlohmann::json& j, LoadContext& ctx) {
                                        read(static_cast<B*>(static_cast<T*>(p)), j, ctx);
                                    }});
        }
        info_.lineage.insert(info_.lineage.end(), base->lineage.begin(), base->lineage.end());
        return *this;
    }
    /// A designer field stored in `member`.
    template <class M, class C>
    TypeBuilder& Field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the member must belong to T or a base");
        info_.fields.push_back({std::move(name), [member](void* p, const nlohmann::json& j, LoadContext& ctx) {
                                    FieldCodec<M>::Read(static_cast<T*>(p)->*member, j, ctx);
                                }});
        return *this;
    }
    /// A designer field whose number, or each part of whose vector, must lie in `range`; a value
    /// outside is a data error naming the field and the range, and the member keeps its value.
    template <class M, class C>
    TypeBuilder& Field(std::string name, M C::*member, FieldRange range) {
        static_assert(std::is_base_of_v<C, T>, "the member must belong to T or a base");
        info_.fields.push_back({std::move(name), [member, range](void* p, const nlohmann::json& j, LoadContext& ctx) {
                                    M value{};
                                    FieldCodec<M>::Read(value, j, ctx);
                                    if constexpr (std::is_integral_v<M>)
                                        detail::CheckRange(static_cast<long long>(value), range, ctx);
                                    else if constexpr (std::is_floating_point_v<M>)
                                        detail::CheckRange(static_cast<double>(value), range, ctx);
                                    else
                                        detail::CheckRange(value, range, ctx);
                                    static_cast<T*>(p)->*member = value;
                                }});
        return *this;
    }
    /// A designer field applied through a setter taking the decoded value.
    template <class V>
    TypeBuilder& Setter(std::string name, std::function<void(T&, V)> set) {
        info_.fields.push_back({std::move(name), [set](void* p, const nlohmann::json& j, LoadContext& ctx) {
                                    V v{};
                                    FieldCodec<V>::Read(v, j, ctx);
                                    set(*static_cast<T*>(p), std::move(v));
                                }});
        return *this;
    }

    /// A designer field read by custom code (it may defer work through the context).
    TypeBuilder& Reader(std::string name, std::function<void(T&, const nlohmann::json&, LoadContext&)> read) {
        info_.fields.push_back({std::move(name), [read](void* p, const nlohmann::json& j, LoadContext& ctx) {
                                    read(*static_cast<T*>(p), j, ctx);
                                }});
        return *this;
    }

private:
    TypeInfo& info_;
};

namespace detail {
template <class T>
concept HasDescribe = requires(TypeBuilder<T>& b) { T::Describe(b); };

template <class T>
TypeBuilder<T> Begin(std::string name, TypeKind kind) {
    TypeInfo info;
    info.name = name;
    info.kind = kind;
    info.type = typeid(T);
    info.lineage = {name};
    TypeNames::Set(typeid(T), name);
    TypeInfo& stored = TypeRegistry::Instance().Add(std::move(info));
    stored.fields.clear();
    TypeBuilder<T> b(stored);
    if constexpr (HasDescribe<T>) T::Describe(b);
    return b;
}
}  // namespace detail

/// Registers a component type under its full dotted name.
template <class T>
TypeBuilder<T> RegisterComponent(std::string name) {
    static_assert(std::is_base_of_v<Component, T>);
    TypeBuilder<T> b = detail::Begin<T>(name, TypeKind::Component);
    TypeInfo& info = const_cast<TypeInfo&>(*TypeRegistry::Instance().Find(typeid(T)));
    info.hookBits = HookBitsOf<T>();
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info.makeComponent = [] { return std::unique_ptr<Component>(new T()); };
    return b;
}

/// Registers a settings-asset type.
template <class T>
TypeBuilder<T> RegisterAsset(std::string name) {
    static_assert(std::is_base_of_v<Asset, T>);
    TypeBuilder<T> b = detail::Begin<T>(name, TypeKind::Asset);
    TypeInfo& info = const_cast<TypeInfo&>(*TypeRegistry::Instance().Find(typeid(T)));
    if constexpr (!std::is_abstract_v<T>) info.makeAsset = [] { return std::unique_ptr<Asset>(new T()); };
    return b;
}

/// Registers a plain record nested in other data (a struct with fields).
template <class T>
TypeBuilder<T> RegisterRecord(std::string name) {
    return detail::Begin<T>(name, TypeKind::Record);
}

/// Registers the value names of an enum (data files use the names; integers are accepted too).
template <class E>
void RegisterEnum(std::string name, std::vector<std::pair<std::string, E>> values) {
    EnumInfo info{std::move(name), {}};
    for (auto& [n, v] : values) info.values.emplace_back(n, static_cast<long long>(v));
    TypeRegistry::Instance().AddEnum(typeid(E), std::move(info));
}

/// The registered name of an enum value, or its number.
template <class E>
std::string EnumName(E value) {
    if (const EnumInfo* info = TypeRegistry::Instance().FindEnum(typeid(E)))
        for (auto& [n, v] : info->values)
            if (v == static_cast<long long>(value)) return n;
    return std::to_string(static_cast<long long>(value));
}

}  // namespace Engine
