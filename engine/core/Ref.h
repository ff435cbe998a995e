// Ref<T>: a generation-checked reference to an object or component. It reads false once its
// target is destroyed and never dangles; dereferencing a dead one throws a missing-object error.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>

#include "engine/core/Error.h"
#include "engine/core/Handle.h"

namespace Engine {

namespace detail {
[[noreturn]] void ThrowDeadRef(const char* typeName);
}

/// A reference that knows whether its target still lives.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target), id_(target ? static_cast<const Handled*>(target)->Handle() : HandleId{}) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.RawUnchecked()), id_(other.Id()) {}

    /// True while the target lives.
    explicit operator bool() const { return ptr_ != nullptr && HandleTable::IsAlive(id_); }
    /// The target, or nullptr when it is gone.
    T* Get() const { return *this ? ptr_ : nullptr; }
    /// The target; throws a missing-object error when it is gone.
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }

    /// Same target (both dead counts as equal only when they were the same target).
    template <class U>
    bool operator==(const Ref<U>& o) const { return id_ == o.Id(); }
    bool operator==(std::nullptr_t) const { return !*this; }
    bool operator==(const T* p) const { return Get() == p; }

    /// The handle of the target (null for an empty reference).
    HandleId Id() const { return id_; }
    /// The stored pointer without a liveness check; for casts between Ref types only.
    T* RawUnchecked() const { return ptr_; }

private:
    T* Checked() const {
        if (!*this) detail::ThrowDeadRef(typeid(T).name());
        return ptr_;
    }
    T* ptr_ = nullptr;
    HandleId id_;
};

/// A Ref<T> to the same target as `r` when it is a T, else an empty Ref.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& r) {
    return Ref<T>(dynamic_cast<T*>(r.Get()));
}

}  // namespace Engine

template <class T>
struct std::hash<Engine::Ref<T>> {
    size_t operator()(const Engine::Ref<T>& r) const noexcept {
        return (static_cast<size_t>(r.Id().index) << 32) ^ r.Id().generation;
    }
};
