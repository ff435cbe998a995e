// Object: activation, hierarchy, sibling order and component attachment.
#include "engine/core/Object.h"

#include <algorithm>
#include <iterator>

#include "engine/core/App.h"
#include "engine/core/Scene.h"

namespace Engine {

// Maintains a tree of named objects, their sibling order and the components each one owns. A root
// is listed in its scene and any other object in its parent, so parent_ and scene_ together decide
// which list holds it. Activity flows from parent to child and is copied into the components, and
// the App is told of activity changes and of attached components. Changes to parent or components
// are refused once teardown has begun.
Object::Object(std::string name, Scene* scene) : name_(std::move(name)), scene_(scene) {
    // The transform plus a few components is the usual object: one allocation instead of three.
    components_.reserve(4);
}

Object::~Object() {
    // Components die before the object's own handle, last attached first.
    while (!components_.empty()) components_.pop_back();
}

void Object::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void Object::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // The walk ends where the effective state stays the same. A child that is itself switched off
    // stays inactive when its parent is activated, so nothing below it needs a visit.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    for (auto& c : components_) c->objectActive_ = now;
    if (App* app = App::Current()) app->ObjectActivityChanged(*this, now);
    // Telling the App about one child may destroy or move others. The copied list keeps the loop
    // valid, and Refs let dead children be skipped.
    std::vector<Ref<Object>> kids(children_.begin(), children_.end());
    for (auto& child : kids)
        if (child) child->UpdateActiveInHierarchy(activeInHierarchy_);
}

void Object::SetLayer(int layer) {
    if (layer < 0 || layer > 31)
        throw Error(ErrorKind::OutOfRange, "Layer " + std::to_string(layer) + " of '" + name_ + "' is outside 0..31");
    layer_ = layer;
}

std::vector<Object*>& Object::SiblingList() { return parent_ ? parent_->children_ : scene_->roots_; }

void Object::DetachFromSiblings() {
    auto& list = SiblingList();
    // Searches from the back, which finds a recently added child soonest. The reverse iterator's
    // base() points one element further on, hence the std::next before erasing.
    auto it = std::find(list.rbegin(), list.rend(), this);
    if (it != list.rend()) list.erase(std::next(it).base());
}

void Object::RefuseWhileTearingDown(const char* call) const {
    if (tearingDown_) throw Error(ErrorKind::Argument, "Object '" + Path() + "' is being destroyed: " + call + " is refused");
}

void Object::SetParent(Object* parent, bool worldPoseStays) {
    if (parent == parent_) return;
    // A tree being torn down keeps its shape: what its teardown walks is what it frees.
    RefuseWhileTearingDown("SetParent (reparent it before its teardown starts to keep it)");
    if (parent) parent->RefuseWhileTearingDown(("SetParent of '" + name_ + "' into it").c_str());
    // Climbs from the new parent to its root. Meeting this object on the way, or as the parent
    // itself, would close a loop.
    for (Object* p = parent; p; p = p->parent_)
        if (p == this) throw Error(ErrorKind::Argument, "Can not parent '" + name_ + "' under its own descendant");
    Transform& t = GetTransform();
    // The world pose has to be read before the links change, while it still follows from the old
    // parent.
    Vec3 worldPos = t.Position();
    Quat worldRot = t.Rotation();
    Vec3 worldScale = t.LossyScale();

    // Must run while parent_ still names the old parent, because SiblingList() picks the list by
    // it.
    std::erase(SiblingList(), this);
    parent_ = parent;
    // An object that becomes a root stays in its current scene.
    Scene* newScene = parent ? parent->scene_ : scene_;
    if (newScene != scene_) {
        // The whole subtree moves to the new scene, walked with an explicit stack instead of
        // recursion.
        std::vector<Object*> stack{this};
        while (!stack.empty()) {
            Object* o = stack.back();
            stack.pop_back();
            o->scene_ = newScene;
            stack.insert(stack.end(), o->children_.begin(), o->children_.end());
        }
    }
    // With parent_ and scene_ updated, this is the new list, and the object becomes its last
    // entry.
    SiblingList().push_back(this);

    if (worldPoseStays) {
        Vec3 parentScale = parent ? parent->GetTransform().LossyScale() : Vec3::One();
        // An axis on which the parent's scale is 0 can't be divided, so it keeps the world value.
        // A world scale of 6 becomes 3 under a parent scale of 2, and stays 6 under 0.
        auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
        Vec3 localScale{safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                        safeDiv(worldScale.z, parentScale.z)};
        t.MarkWorldDirty();
        Transform* pt = parent ? &parent->GetTransform() : nullptr;
        Vec3 localPos = pt ? pt->InverseTransformPoint(worldPos) : worldPos;
        // World rotation is the parent's times the local one, so the parent's inverse goes on the
        // left.
        Quat localRot = pt ? pt->Rotation().Inverse() * worldRot : worldRot;
        t.SetLocalPose(localPos, localRot, localScale);
    } else {
        // The local pose is kept, so the world pose changes with the new parent.
        t.MarkWorldDirty();
    }
    // Comes last so that whatever the App does on an activity change finds the new place and pose.
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

int Object::SiblingIndex() const {
    auto& list = const_cast<Object*>(this)->SiblingList();
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void Object::SetSiblingIndex(int index) {
    auto& list = SiblingList();
    std::erase(list, this);
    // The range is taken after the object's removal. Moving A to 2 in A, B, C leaves B, C and then
    // gives B, C, A; an index of 9 is clamped to 2 as well.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

// The count still includes this object, so it is one too high and the clamp brings it down to the
// last place.
void Object::SetLastSibling() { SetSiblingIndex(static_cast<int>(SiblingList().size())); }

// Follows the path one name at a time, taking the first child that matches at each level without
// trying a later namesake. An empty path returns this object, and "A/" finds the same child as
// "A".
Object* Object::FindChild(std::string_view path) const {
    const Object* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view head = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Object* next = nullptr;
        for (Object* c : current->children_)
            if (c->name_ == head) { next = c; break; }
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<Object*>(current);
}

std::string Object::Path() const {
    // Built root first in one buffer: prepending name by name would be quadratic in the depth.
    std::vector<const Object*> chain;
    for (const Object* o = this; o; o = o->parent_) chain.push_back(o);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin()) path += '/';
        path += (*it)->name_;
    }
    return path;
}

Component& Object::Attach(std::unique_ptr<Component> c, uint8_t hookBits, std::string_view typeName) {
    RefuseWhileTearingDown("AddComponent");
    Component& ref = *c;
    ref.object_ = this;
    ref.hookBits_ = hookBits;
    ref.objectActive_ = activeInHierarchy_;
    // A type name the component already carries wins over the one passed in.
    if (ref.typeName_.empty()) ref.typeName_ = typeName;
    components_.push_back(std::move(c));
    ++componentsVersion_;
    // The App is told last, when the component is owned, listed and fully filled in.
    if (App* app = App::Current()) app->ComponentAttached(ref);
    return ref;
}

void Object::ReplaceTransform(std::unique_ptr<Transform> t, std::string_view typeName) {
    RefuseWhileTearingDown("ReplaceTransform");
    // With a single component left it is the transform, so slot 0 below is the right one to
    // replace.
    if (components_.size() != 1)
        throw Error(ErrorKind::Argument, "The transform of '" + name_ + "' can only be replaced before other components");
    t->object_ = this;  // the pose copy below marks the world pose dirty, which walks the object
    t->CopyPoseFrom(*transform_);
    t->typeName_ = typeName;
    t->created_ = true;
    t->objectActive_ = activeInHierarchy_;
    // Repointed before the next line, which destroys the old transform.
    transform_ = t.get();
    components_[0] = std::move(t);
    ++componentsVersion_;
}

}  // namespace Engine
