// Signal<Args...>: a multicast event. Subscribers run synchronously in subscription order;
// a handler subscribed twice runs twice; unsubscribing removes one subscription (the latest).
// A raise works on a snapshot: handlers added during it wait for the next raise, handlers
// removed during it still run in it. Subscribers whose owner died are skipped and dropped when the
// list compacts. A throwing subscriber stops the raise and the error reaches the raiser's caller.
// Handlers run inside a hook scope of the running App, so one that destroys its own object may
// still touch its members before it returns. Raising allocates nothing.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Handle.h"

namespace Engine {

class App;

namespace detail {
/// Opens a hook scope of the running App (App::HookScope) and returns that App, or nullptr.
App* OpenHookScope();
/// Closes the scope OpenHookScope opened.
void CloseHookScope(App* app);
}  // namespace detail

/// Identifies one subscription made with a plain function, for unsubscribing it.
struct SignalToken {
    uint64_t value = 0;
    constexpr bool operator==(const SignalToken&) const = default;
};

template <class... Args>
class Signal {
public:
    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    /// Subscribes `owner->method`; skipped once `owner` has died.
    template <class T, class M>
        requires std::is_member_function_pointer_v<M>
    void Subscribe(T* owner, M method) {
        static_assert(sizeof(M) <= sizeof(Call::method), "member function pointer too large");
        Entry& e = Append();
        e.owner = static_cast<const Handled*>(owner)->Handle();
        e.hasOwner = true;
        e.isMethod = true;
        e.call.thunk = &CallMethod<T, M>;
        e.call.object = const_cast<void*>(static_cast<const void*>(owner));
        std::memcpy(e.call.method, &method, sizeof(M));
    }
    /// Removes the latest live subscription of `owner->method`; nothing when there is none.
    template <class T, class M>
        requires std::is_member_function_pointer_v<M>
    void Unsubscribe(T* owner, M method) {
        Call key;
        key.object = const_cast<void*>(static_cast<const void*>(owner));
        std::memcpy(key.method, &method, sizeof(M));
        for (size_t i = entries_.size(); i-- > 0;) {
            Entry& e = entries_[i];
            // A dead owner's memory may hold a new owner now: only live entries can match.
            if (e.removedSeq == 0 && e.isMethod && !IsDead(e) && e.call.object == key.object &&
                std::memcmp(e.call.method, key.method, sizeof key.method) == 0) {
                Remove(e);
                return;
            }
        }
    }
    /// Subscribes a function; the token unsubscribes it.
    SignalToken Subscribe(std::function<void(Args...)> fn) {
        Entry& e = Append();
        SetFunction(e, std::move(fn));
        return e.token;
    }
    /// Subscribes a function that is skipped once `owner` has died.
    SignalToken Subscribe(const Handled* owner, std::function<void(Args...)> fn) {
        Entry& e = Append();
        e.owner = owner->Handle();
        e.hasOwner = true;
        SetFunction(e, std::move(fn));
        return e.token;
    }
    /// Removes the subscription made with `token`; nothing when it is gone already.
    void Unsubscribe(SignalToken token) {
        for (Entry& e : entries_)
            if (e.removedSeq == 0 && e.token == token) { Remove(e); return; }
    }
    /// Removes every subscription.
    void Clear() {
        for (Entry& e : entries_)
            if (e.removedSeq == 0) {
                e.removedSeq = ++seq_;
                ++removed_;
            }
        if (depth_ == 0) Compact();
    }

    /// Calls every subscriber of the snapshot taken now.
    void Raise(Args... args) {
        if (entries_.empty()) return;
        Depth guard(*this);
        const size_t count = entries_.size();
        const uint64_t start = ++seq_;
        for (size_t i = 0; i < count; ++i) {
            Entry& e = entries_[i];
            if (e.removedSeq != 0 && e.removedSeq < start) continue;
            if (IsDead(e)) {
                if (e.removedSeq == 0) Remove(e);  // dropped when the raise ends
                continue;
            }
            const Call call = e.call;  // the list may grow (and move) while the subscriber runs
            call.thunk(call, args...);
        }
    }
    void operator()(Args... args) { Raise(std::forward<Args>(args)...); }

    /// Number of subscriptions that would run: not removed, and their owner (if any) alive.
    size_t Count() const {
        size_t n = 0;
        for (const Entry& e : entries_) n += e.removedSeq == 0 && !IsDead(e);
        return n;
    }
    /// True when at least one live subscription exists.
    bool HasSubscribers() const { return Count() > 0; }

private:
    // What one subscription calls: a thunk with its bound object and, for a member function, the
    // method's bytes. Plain data, so a raise copies it out before the call.
    struct Call {
        void (*thunk)(const Call&, Args...) = nullptr;
        void* object = nullptr;  ///< the owner, or the subscribed std::function
        unsigned char method[2 * sizeof(void*)] = {};
    };
    struct Entry {
        Call call;
        std::unique_ptr<std::function<void(Args...)>> fn;  ///< function subscriptions; stays put
        HandleId owner;
        bool hasOwner = false;
        bool isMethod = false;
        SignalToken token;
        uint64_t removedSeq = 0;
    };
    template <class T, class M>
    static void CallMethod(const Call& c, Args... args) {
        M method;
        std::memcpy(&method, c.method, sizeof(M));
        (static_cast<T*>(c.object)->*method)(args...);
    }
    static void CallFunction(const Call& c, Args... args) {
        (*static_cast<std::function<void(Args...)>*>(c.object))(args...);
    }
    static void SetFunction(Entry& e, std::function<void(Args...)> fn) {
        e.fn = std::make_unique<std::function<void(Args...)>>(std::move(fn));
        e.call.thunk = &CallFunction;
        e.call.object = e.fn.get();
    }
    struct Depth {
        explicit Depth(Signal& s) : s_(s), app_(detail::OpenHookScope()) { ++s_.depth_; }
        ~Depth() {
            if (--s_.depth_ == 0 && s_.removed_ > 0) s_.Compact();
            detail::CloseHookScope(app_);
        }
        Signal& s_;
        App* app_;
    };
    static bool IsDead(const Entry& e) { return e.hasOwner && !HandleTable::IsAlive(e.owner); }

    Entry& Append() {
        // A signal that is subscribed to often and raised rarely must not keep its dead entries
        // either: when the list is full, compact it first, and grow it when that frees less than
        // half, so each subscription costs amortised constant time.
        if (depth_ == 0 && entries_.size() == entries_.capacity() && entries_.size() >= 8) {
            Compact();
            if (entries_.size() > entries_.capacity() / 2) entries_.reserve(entries_.capacity() * 2);
        }
        Entry& e = entries_.emplace_back();
        e.token = {++nextToken_};
        return e;
    }
    void Remove(Entry& e) {
        e.removedSeq = ++seq_;
        ++removed_;
        if (depth_ == 0) Compact();
    }
    void Compact() {
        std::erase_if(entries_, [](const Entry& e) { return e.removedSeq != 0 || IsDead(e); });
        removed_ = 0;
    }

    std::vector<Entry> entries_;
    uint64_t seq_ = 0;
    uint64_t nextToken_ = 0;
    int depth_ = 0;
    size_t removed_ = 0;
};

}  // namespace Engine
