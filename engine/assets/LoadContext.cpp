// Data-error places, id scopes and deferred reference resolution.
#include "engine/assets/LoadContext.h"

#include "engine/assets/JsonReader.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace Engine {

// Tracks the place being read so that errors can name it, and holds references back until the tree
// exists. DeferReference stores the place and the reference text in one shared buffer and queues
// spans of it. RunDeferred, called once the tree is built, goes through the queue in order, and
// Resolve finds each object through its scope and passes it to the field's assign function.
std::string DataPlace::Describe() const {
    // Names come from the data: a hostile one is quoted only in part.
    constexpr size_t kPart = 160;
    std::string s = file.empty() ? std::string("<data>") : TextExcerpt(file, kPart);
    if (!object.empty()) s += ": object '" + TextExcerpt(object, kPart) + "'";
    if (!component.empty()) s += (object.empty() ? ": " : ", ") + std::string("component '") + TextExcerpt(component, kPart) + "'";
    if (!field.empty())
        s += (object.empty() && component.empty() ? ": " : ", ") + std::string("field '") + TextExcerpt(field, kPart) + "'";
    return s;
}

void DataPlace::Fail(const std::string& problem) const { throw Error(ErrorKind::Data, Describe() + ": " + problem); }

// Only ids continue into the outer scopes. A path is tried once, from this scope's root, or from
// the scene when there is no root.
Object* LoadScope::Find(std::string_view ref) const {
    if (!ref.empty() && ref.front() == '#') {
        auto it = ids.find(std::string(ref.substr(1)));
        if (it != ids.end()) return it->second;
        return outer ? outer->Find(ref) : nullptr;
    }
    if (root) {
        if (ref.empty() || ref == ".") return root;
        return root->FindChild(ref);
    }
    return scene ? scene->Find(ref) : nullptr;
}

void LoadContext::Defer(std::function<void()> fn) {
    Deferred d;
    d.work = work_.size();
    work_.push_back(std::move(fn));
    deferred_.push_back(d);
}

LoadContext::Span LoadContext::Keep(std::string_view text) {
    // Offsets stay valid when appending moves the buffer, which views would not. With 10 bytes
    // stored, a 4-byte text becomes {10, 4}.
    Span s{static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(text.size())};
    text_ += text;
    return s;
}

LoadContext::Span LoadContext::KeepOrReuse(Span last, std::string_view text) {
    return Text(last) == text ? last : Keep(text);
}

void LoadContext::DeferReference(AssignReference assign, void* target, std::string_view reference) {
    Deferred d;
    d.assign = assign;
    d.target = target;
    d.scope = scope.get();
    // The queued entry holds a raw scope pointer, so a shared one is kept until the queue has run.
    // Only the last kept scope is compared; one returned to later is simply kept twice.
    if (scope && (keptScopes_.empty() || keptScopes_.back() != scope)) keptScopes_.push_back(scope);
    d.file = lastFile_ = KeepOrReuse(lastFile_, place.file);
    d.object = lastObject_ = KeepOrReuse(lastObject_, place.object);
    d.component = lastComponent_ = KeepOrReuse(lastComponent_, place.component);
    d.field = Keep(place.field);
    d.reference = Keep(reference);
    deferred_.push_back(d);
}

void LoadContext::Resolve(const Deferred& d) const {
    auto fail = [&](const std::string& problem) {
        // Rebuilt from the stored spans, because the context's current place has moved on since
        // the reference was queued.
        DataPlace at{std::string(Text(d.file)), std::string(Text(d.object)), std::string(Text(d.component)), std::string(Text(d.field))};
        at.Fail(problem);
    };
    const std::string_view reference = Text(d.reference);
    Object* obj = d.scope ? d.scope->Find(reference) : nullptr;
    if (!obj) fail("no object '" + TextExcerpt(reference, 80) + "' in " + (d.scope ? d.scope->file : std::string("this file")));
    if (!d.assign(d.target, *obj)) fail("object '" + TextExcerpt(reference, 80) + "' has no component of the field's type");
}

void LoadContext::RunDeferred() {
    // Work queued while resolving runs too, so entries are copied out before they run.
    for (size_t i = 0; i < deferred_.size(); ++i) {
        const Deferred d = deferred_[i];
        if (d.assign) {
            Resolve(d);
        } else {
            // Moved out before the call, since the work may call Defer and make work_ reallocate
            // while it runs.
            std::function<void()> work = std::move(work_[d.work]);
            work();
        }
    }
    deferred_.clear();
    work_.clear();
    text_.clear();
    // These spans refer to the text just cleared; a stale one could start past the end of the
    // buffer.
    lastFile_ = lastObject_ = lastComponent_ = Span{};
    keptScopes_.clear();
}

// Remembers the old length, which the destructor cuts the path back to, so nested guards must end
// in reverse order. Inside "transform", the part "position" gives "transform.position".
LoadContext::FieldGuard::FieldGuard(LoadContext& ctx, std::string_view part) : ctx_(ctx), previous_(ctx.place.field.size()) {
    if (!ctx.place.field.empty() && !part.empty() && part.front() != '[') ctx.place.field += '.';
    ctx.place.field += part;
}

// Appended piece by piece: `"[" + std::to_string(i) + "]"` inlined into the array readers set off
// GCC 12's -Wrestrict false positive in Release builds, and this makes no temporary either.
LoadContext::FieldGuard::FieldGuard(LoadContext& ctx, size_t index) : ctx_(ctx), previous_(ctx.place.field.size()) {
    ctx.place.field += '[';
    ctx.place.field += std::to_string(index);
    ctx.place.field += ']';
}

}  // namespace Engine
