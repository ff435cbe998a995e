// FieldCodec<T>: how a designer field of type T is read from JSON. Built in: numbers, bool, text,
// Vec2/Vec3/Vec2i/Quat/Rgba, enums by name, arrays, registered records, references to objects and
// components of the same file, settings assets and shared assets by path. Modules add their own
// types (layer masks, curves, templates, handlers) by specialising FieldCodec in their headers.
#pragma once

#include <array>
#include <climits>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"
#include "engine/assets/LoadContext.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Quat.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec.h"

namespace Engine {

template <class T, class Enable = void>
struct FieldCodec {
    static_assert(sizeof(T) == 0, "No FieldCodec for this field type: specialise Engine::FieldCodec<T>");
};

namespace detail {
/// "expects a number, got text".
[[noreturn]] void FailType(const nlohmann::json& j, const char* expected, LoadContext& ctx);
void ReadRecord(std::type_index type, void* instance, const nlohmann::json& j, LoadContext& ctx);
long long ReadEnum(std::type_index type, const nlohmann::json& j, LoadContext& ctx);
Asset* LoadSettingsAsset(const std::string& path, LoadContext& ctx);
std::shared_ptr<void> LoadSharedAsset(std::type_index type, const std::string& path, LoadContext& ctx);
bool IsRegisteredRecord(std::type_index type);
/// A number that a float holds (finite, at most 3.4e38 in size).
float ReadFloat(const nlohmann::json& j, LoadContext& ctx);
/// A whole number from `min` to `max` (a number with a fraction, or one outside, fails naming the range).
long long ReadWholeNumber(const nlohmann::json& j, long long min, long long max, LoadContext& ctx);
/// The `count` (at most 4) numbers of a JSON array, without a heap copy.
std::array<float, 4> ReadFloats(const nlohmann::json& j, size_t count, LoadContext& ctx, const char* what);
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static void Read(bool& out, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_boolean()) detail::FailType(j, "true or false", ctx);
        out = j.get<bool>();
    }
};

/// Whole numbers are refused, naming the range, when the field's type can not hold them.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static_assert(sizeof(T) <= sizeof(long long));
    static void Read(T& out, const nlohmann::json& j, LoadContext& ctx) {
        constexpr unsigned long long kTypeMax = std::numeric_limits<T>::max();
        constexpr long long kMax = kTypeMax > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(kTypeMax);
        out = static_cast<T>(detail::ReadWholeNumber(j, static_cast<long long>(std::numeric_limits<T>::min()), kMax, ctx));
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Read(T& out, const nlohmann::json& j, LoadContext& ctx) { out = static_cast<T>(detail::ReadFloat(j, ctx)); }
};

template <>
struct FieldCodec<std::string> {
    static void Read(std::string& out, const nlohmann::json& j, LoadContext& ctx) {
        if (j.is_null()) { out.clear(); return; }
        if (!j.is_string()) detail::FailType(j, "text", ctx);
        out = j.get<std::string>();
    }
};

template <>
struct FieldCodec<Vec2> {
    static void Read(Vec2& out, const nlohmann::json& j, LoadContext& ctx) {
        auto f = detail::ReadFloats(j, 2, ctx, "[x, y]");
        out = {f[0], f[1]};
    }
};

template <>
struct FieldCodec<Vec3> {
    static void Read(Vec3& out, const nlohmann::json& j, LoadContext& ctx) {
        auto f = detail::ReadFloats(j, 3, ctx, "[x, y, z]");
        out = {f[0], f[1], f[2]};
    }
};

template <>
struct FieldCodec<Vec2i> {
    static void Read(Vec2i& out, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
            detail::FailType(j, "[x, y] of whole numbers", ctx);
        out = {static_cast<int>(detail::ReadWholeNumber(j[0], INT_MIN, INT_MAX, ctx)),
               static_cast<int>(detail::ReadWholeNumber(j[1], INT_MIN, INT_MAX, ctx))};
    }
};

/// Rotations are written as Euler degrees [x, y, z] (z, then x, then y) or a quaternion [x, y, z, w].
template <>
struct FieldCodec<Quat> {
    static void Read(Quat& out, const nlohmann::json& j, LoadContext& ctx) {
        if (j.is_array() && j.size() == 4) {
            auto f = detail::ReadFloats(j, 4, ctx, "[x, y, z, w]");
            out = Quat{f[0], f[1], f[2], f[3]}.Normalized();
            return;
        }
        auto f = detail::ReadFloats(j, 3, ctx, "Euler degrees [x, y, z] or a quaternion [x, y, z, w]");
        out = Quat::Euler(f[0], f[1], f[2]);
    }
};

/// Colours are [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Rgba> {
    static void Read(Rgba& out, const nlohmann::json& j, LoadContext& ctx);
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void Read(T& out, const nlohmann::json& j, LoadContext& ctx) {
        out = static_cast<T>(detail::ReadEnum(typeid(T), j, ctx));
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void Read(std::vector<T>& out, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_array()) detail::FailType(j, "an array", ctx);
        out.clear();
        out.resize(j.size());  // elements stay put: deferred references point into them
        for (size_t i = 0; i < j.size(); ++i) {
            LoadContext::FieldGuard g(ctx, i);
            FieldCodec<T>::Read(out[i], j[i], ctx);
        }
    }
};

template <class T, size_t N>
struct FieldCodec<std::array<T, N>> {
    static void Read(std::array<T, N>& out, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_array() || j.size() != N) detail::FailType(j, ("an array of " + std::to_string(N)).c_str(), ctx);
        for (size_t i = 0; i < N; ++i) {
            LoadContext::FieldGuard g(ctx, i);
            FieldCodec<T>::Read(out[i], j[i], ctx);
        }
    }
};

/// Plain records registered with RegisterRecord.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_class_v<T> && std::is_default_constructible_v<T> &&
                                      std::is_same_v<typename T::IsDesignerRecord, std::true_type>>> {
    static void Read(T& out, const nlohmann::json& j, LoadContext& ctx) { detail::ReadRecord(typeid(T), &out, j, ctx); }
};

namespace detail {
template <class T>
bool AssignReference(void* target, Object& found) {
    Ref<T>& out = *static_cast<Ref<T>*>(target);
    if constexpr (std::is_same_v<T, Object>) {
        out = Ref<Object>(&found);
    } else {
        T* c = found.GetComponent<T>();
        if (!c) return false;
        out = Ref<T>(c);
    }
    return true;
}

/// Whether `c` is a T; when it is and `target` is given, points the Ref<T> there.
using AssignComponent = bool (*)(void* target, Component& c);
template <class T>
bool AssignComponentRef(void* target, Component& c) {
    T* t = dynamic_cast<T*>(&c);
    if (t && target) *static_cast<Ref<T>*>(target) = Ref<T>(t);
    return t != nullptr;
}

/// Reads a reference written as {"object": <path or #id>, "component": <type>, "name": <name>}
/// and queues its resolution. `assignComponent` is null for object fields, which take only "object".
void ReadReferenceRecord(const nlohmann::json& j, LoadContext& ctx, void* target, std::type_index fieldType,
                         LoadContext::AssignReference assignObject, AssignComponent assignComponent);
}  // namespace detail

/// A reference to an object or a component of the same file: "#id" or a slash path; null is none.
/// A component may be picked by type and name: {"object": "Body", "component": "Engine.Outline",
/// "name": "Highlight"}; without a name it is the first of the type.
template <class T>
struct FieldCodec<Ref<T>> {
    static void Read(Ref<T>& out, const nlohmann::json& j, LoadContext& ctx) {
        out = Ref<T>();
        if (j.is_null()) return;
        if (j.is_object()) {
            detail::AssignComponent assignComponent = nullptr;
            if constexpr (!std::is_same_v<T, Object>) assignComponent = &detail::AssignComponentRef<T>;
            detail::ReadReferenceRecord(j, ctx, &out, typeid(T), &detail::AssignReference<T>, assignComponent);
            return;
        }
        if (!j.is_string()) detail::FailType(j, "an object path or #id", ctx);
        const std::string& reference = j.get_ref<const std::string&>();
        if (reference.empty()) return;
        ctx.DeferReference(&detail::AssignReference<T>, &out, reference);
    }
};

/// A settings asset by path ("Settings/GameSettings"); the same instance Assets::Load<T> gives.
template <class T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static void Read(T*& out, const nlohmann::json& j, LoadContext& ctx) {
        out = nullptr;
        if (j.is_null()) return;
        if (!j.is_string()) detail::FailType(j, "a settings asset path", ctx);
        Asset* a = detail::LoadSettingsAsset(j.get<std::string>(), ctx);
        out = dynamic_cast<T*>(a);
        if (!out) ctx.Fail("asset '" + j.get<std::string>() + "' is not of the field's type");
    }
};

/// A shared asset (sprite, clip, material, animator) by path, through its registered loader.
template <class T>
struct FieldCodec<std::shared_ptr<T>> {
    static void Read(std::shared_ptr<T>& out, const nlohmann::json& j, LoadContext& ctx) {
        out.reset();
        if (j.is_null()) return;
        if (!j.is_string()) detail::FailType(j, "an asset path", ctx);
        out = std::static_pointer_cast<T>(detail::LoadSharedAsset(typeid(std::remove_const_t<T>), j.get<std::string>(), ctx));
    }
};

}  // namespace Engine

/// Marks a struct as a designer record (put inside the struct).
#define ORVEKIN_RECORD using IsDesignerRecord = std::true_type
