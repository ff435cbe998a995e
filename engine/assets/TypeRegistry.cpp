// The type registry and the built-in field codecs that need code out of line.
#include "engine/assets/TypeRegistry.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "engine/assets/JsonReader.h"

namespace Engine {

// Keeps the registered types and enums and uses them to fill C++ objects from JSON. ReadFields
// matches each JSON key to a FieldInfo and calls its reader, and records lead back into ReadFields
// through ReadRecord, so nested data takes the same path. The number, enum and colour readers
// report bad values through the LoadContext, which knows the current place in the data. References
// to components are checked for form at once but looked up later, when the context runs its
// deferred work.
const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    // Derived fields come after base fields: the last match wins so a subclass may shadow.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it)
        if (it->name == field) return &*it;
    return nullptr;
}

std::string TypeInfo::FieldList() const {
    std::string s;
    for (const FieldInfo& f : fields) s += (s.empty() ? "" : ", ") + f.name;
    return s.empty() ? "(none)" : s;
}

// The lineage has to include the type's own name as well as its bases, because callers use this
// test to accept an exact match too.
bool TypeInfo::IsA(std::string_view typeName) const {
    return std::find(lineage.begin(), lineage.end(), typeName) != lineage.end();
}

TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry registry;
    return registry;
}

TypeInfo& TypeRegistry::Add(TypeInfo info) {
    if (auto it = byName_.find(info.name); it != byName_.end()) {
        // The same name for the same class is a repeated registration and replaces the old entry.
        // The new data is moved into the existing TypeInfo, so pointers handed out by Find stay
        // valid.
        if (it->second->type != info.type)
            throw Error(ErrorKind::Argument, "Type name '" + info.name + "' is registered for two classes");
        *it->second = std::move(info);
        return *it->second;
    }
    // Each TypeInfo has its own allocation, so growth of types_ does not move it. Both lookup maps
    // and the callers hold raw pointers to it.
    types_.push_back(std::make_unique<TypeInfo>(std::move(info)));
    TypeInfo* t = types_.back().get();
    byName_[t->name] = t;
    // If one class is registered under two names, both names are found, but a lookup by type gives
    // the later one.
    byType_[t->type] = t;
    return *t;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const EnumInfo* TypeRegistry::FindEnum(std::type_index type) const {
    auto it = enums_.find(type);
    return it == enums_.end() ? nullptr : &it->second;
}

// Goes through the keys of the JSON, not the fields of the type. A field that the data leaves out
// keeps the value the instance already has, and a key that matches no field is an error. Keys in
// `reserved` belong to the caller and are skipped.
void ReadFields(const TypeInfo& type, void* instance, const nlohmann::json& fields, LoadContext& ctx,
                std::initializer_list<std::string_view> reserved) {
    if (!fields.is_object()) ctx.Fail("expects an object of fields");
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (std::find(reserved.begin(), reserved.end(), it.key()) != reserved.end()) continue;
        LoadContext::FieldGuard g(ctx, it.key());
        const FieldInfo* f = type.FindField(it.key());
        if (!f) ctx.Fail("unknown field of " + type.name + "; its fields are: " + type.FieldList());
        try {
            f->read(instance, it.value(), ctx);
        } catch (const nlohmann::json::exception& e) {
            // A reader that took a value of the wrong shape: still a data error at this field.
            ctx.Fail("has the wrong shape (" + TextExcerpt(e.what(), 120) + ")");
        }
    }
}

namespace detail {

[[noreturn]] void FailType(const nlohmann::json& j, const char* expected, LoadContext& ctx) {
    ctx.Fail(std::string("expects ") + expected + ", got " + JsonExcerpt(j));
}

float ReadFloat(const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_number()) FailType(j, "a number", ctx);
    const double d = j.get<double>();
    // Written as a negated test so that NaN fails too, since every comparison with it is false. A
    // value like 1e39 fits a double but not a float, and is refused before the cast.
    if (!(std::fabs(d) <= FLT_MAX)) FailType(j, "a number a float holds (at most 3.4e38 in size)", ctx);
    return static_cast<float>(d);
}

long long ReadWholeNumber(const nlohmann::json& j, long long min, long long max, LoadContext& ctx) {
    auto outside = [&] {
        ctx.Fail("expects a whole number from " + std::to_string(min) + " to " + std::to_string(max) + ", got " + JsonExcerpt(j));
    };
    // Unsigned values come first because those above LLONG_MAX do not fit a long long:
    // 18446744073709551615 would turn into -1 and look like a small number.
    if (j.is_number_unsigned()) {
        const unsigned long long u = j.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(max)) outside();
        return static_cast<long long>(u);
    }
    long long v = 0;
    if (j.is_number_integer()) {
        v = j.get<long long>();
    } else if (j.is_number_float()) {
        const double d = j.get<double>();
        // Whole numbers written as floats are accepted: 5.0 gives 5, while 5.5 is refused. NaN
        // fails here as well, because it never equals itself. Infinity passes and is stopped by
        // the range test below.
        if (std::trunc(d) != d) FailType(j, "a whole number", ctx);
        // The upper bound is exclusive because 2^63 is exact as a double but one more than
        // LLONG_MAX. Casting a double outside this range is undefined, so the test has to come
        // before the cast.
        if (!(d >= -0x1p63 && d < 0x1p63)) outside();  // beyond what a long long holds
        v = static_cast<long long>(d);
    } else {
        FailType(j, "a whole number", ctx);
    }
    if (v < min || v > max) outside();
    return v;
}

std::array<float, 4> ReadFloats(const nlohmann::json& j, size_t count, LoadContext& ctx, const char* what) {
    // The result has room for four floats, so a larger count is refused before anything is
    // written. With a smaller count the remaining elements stay 0.
    if (!j.is_array() || j.size() != count || count > 4) FailType(j, what, ctx);
    std::array<float, 4> out{};
    size_t i = 0;
    for (const auto& e : j) {
        // Tested here although ReadFloat does it too, so that the message shows the whole array
        // and the expected form, not just one element.
        if (!e.is_number()) FailType(j, what, ctx);
        out[i++] = ReadFloat(e, ctx);
    }
    return out;
}

bool IsRegisteredRecord(std::type_index type) {
    const TypeInfo* t = TypeRegistry::Instance().Find(type);
    return t && t->kind == TypeKind::Record;
}

void ReadRecord(std::type_index type, void* instance, const nlohmann::json& j, LoadContext& ctx) {
    const TypeInfo* t = TypeRegistry::Instance().Find(type);
    if (!t) ctx.Fail(std::string("record type ") + type.name() + " is not registered");
    ReadFields(*t, instance, j, ctx);
}

long long ReadEnum(std::type_index type, const nlohmann::json& j, LoadContext& ctx) {
    const EnumInfo* info = TypeRegistry::Instance().FindEnum(type);
    if (!info) ctx.Fail(std::string("enum type ") + type.name() + " is not registered");
    if (j.is_number()) {
        const long long v = ReadWholeNumber(j, LLONG_MIN, LLONG_MAX, ctx);
        // A number must equal one of the listed values. With values 1 and 2, a 3 is refused unless
        // it is listed itself.
        for (auto& [n, value] : info->values)
            if (value == v) return v;
        ctx.Fail("value " + std::to_string(v) + " is not a " + info->name);
    }
    if (!j.is_string()) FailType(j, "the name of a value", ctx);
    std::string name = j.get<std::string>();
    std::string names;
    for (auto& [n, value] : info->values) {
        if (n == name) return value;
        names += (names.empty() ? "" : ", ") + n;
    }
    ctx.Fail("'" + TextExcerpt(name) + "' is not a " + info->name + " (one of: " + names + ")");
}

// Works in two steps: the keys and types are checked now, and the object is looked up once the
// deferred work runs. A null assignComponent means that the field refers to an object, so
// "component" and "name" are not allowed.
void ReadReferenceRecord(const nlohmann::json& j, LoadContext& ctx, void* target, std::type_index fieldType,
                         LoadContext::AssignReference assignObject, AssignComponent assignComponent) {
    std::string object, component, name;
    bool hasObject = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        LoadContext::FieldGuard g(ctx, it.key());
        if (it.key() == "object") {
            FieldCodec<std::string>::Read(object, it.value(), ctx);
            hasObject = true;
        } else if (it.key() == "component") {
            FieldCodec<std::string>::Read(component, it.value(), ctx);
        } else if (it.key() == "name") {
            FieldCodec<std::string>::Read(name, it.value(), ctx);
        } else {
            ctx.Fail("unknown key of a reference (use object, component and name)");
        }
    }
    if (!hasObject || object.empty()) ctx.Fail("a reference needs \"object\": the object's path or #id");
    if (!assignComponent) {
        if (!component.empty() || !name.empty())
            ctx.Fail("this field refers to an object, not a component: give only \"object\"");
        ctx.DeferReference(assignObject, target, object);
        return;
    }
    const TypeInfo* field = TypeRegistry::Instance().Find(fieldType);
    if (!component.empty()) {
        const TypeInfo* type = TypeRegistry::Instance().Find(component);
        if (!type || type->kind != TypeKind::Component) ctx.Fail("unknown component type '" + component + "'");
        // The written type may be narrower than the field's but not unrelated to it. If the
        // field's type is not registered, only the assignComponent test in the deferred step
        // decides.
        if (field && !type->IsA(field->name)) ctx.Fail(component + " is not a " + field->name + ", the field's type");
    }
    // The wanted type as the error names it: the one written, else the field's.
    const std::string wanted = !component.empty() ? component : field ? field->name : std::string("component of the field's type");
    // Place and scope are captured by value because the context moves on to other fields before
    // this runs. `target` is a raw pointer, so the object that holds the field must stay where it
    // is until then.
    ctx.Defer([place = ctx.place, scope = ctx.scope, object, component, name, wanted, target, assignComponent] {
        Object* found = scope ? scope->Find(object) : nullptr;
        if (!found) place.Fail("no object '" + object + "' in " + (scope ? scope->file : std::string("this file")));
        std::string names;  // of the components of the wanted type, for a name that matches none
        bool typeSeen = false;
        for (const auto& c : found->Components()) {
            // With a null target, assignComponent stores nothing and only tells whether the
            // component fits the field's type.
            if (!assignComponent(nullptr, *c)) continue;
            if (!component.empty()) {
                const TypeInfo* type = TypeRegistry::Instance().Find(c->TypeName());
                if (!type || !type->IsA(component)) continue;
            }
            // Without a name the first fitting component is taken. With one, the search goes on
            // and collects the names it passes for the error message.
            if (name.empty() || c->Name() == name) {
                assignComponent(target, *c);
                return;
            }
            typeSeen = true;
            names += (names.empty() ? "" : ", ") + (c->Name().empty() ? std::string("one unnamed") : "'" + c->Name() + "'");
        }
        // Separates an object with no fitting component from one whose fitting components have
        // other names.
        if (!typeSeen) place.Fail("object '" + object + "' has no " + wanted);
        place.Fail("object '" + object + "' has no " + wanted + " named '" + name + "' (its names: " + names + ")");
    });
}

}  // namespace detail

namespace {
// Reads two hex digits, so "80" gives 128. std::stoi throws on text that is not a number, so the
// digits must be checked first.
int HexByte(const std::string& s, size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16); }
}  // namespace

void FieldCodec<Rgba>::Read(Rgba& out, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // The length is tested first, so s[0] and begin() + 1 are not reached for an empty string.
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                  std::all_of(s.begin() + 1, s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
        if (!ok) detail::FailType(j, "\"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]", ctx);
        // "#ff8000" gives 255/255 = 1, 128/255 ≈ 0.502 and 0, with alpha 1 because it has no
        // fourth pair.
        out = {HexByte(s, 1) / 255.0f, HexByte(s, 3) / 255.0f, HexByte(s, 5) / 255.0f,
               s.size() == 9 ? HexByte(s, 7) / 255.0f : 1.0f};
        return;
    }
    if (j.is_array() && j.size() == 3) {
        auto f = detail::ReadFloats(j, 3, ctx, "[r, g, b]");
        out = {f[0], f[1], f[2], 1.0f};
        return;
    }
    // Everything that is neither text nor a three-element array ends here, so this call also
    // reports values of the wrong kind. Array numbers are taken as written, without scaling by 255
    // or clamping to 0..1.
    auto f = detail::ReadFloats(j, 4, ctx, "\"#rrggbb\", [r, g, b] or [r, g, b, a]");
    out = {f[0], f[1], f[2], f[3]};
}

}  // namespace Engine
