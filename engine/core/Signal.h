// Signal<Args...>: a multicast event. Subscribers run synchronously in subscription order;
// a handler subscribed twice runs twice; unsubscribing removes one subscription (the latest).
// A raise works on a snapshot: handlers added during it wait for the next raise, handlers
// removed during it still run in it. Subscribers whose owner died are skipped. A throwing
// subscriber stops the raise and the error reaches the raiser's caller. Raising allocates nothing.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/core/Handle.h"

namespace Engine {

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
        Entry& e = Append();
        e.owner = static_cast<const Handled*>(owner)->Handle();
        e.hasOwner = true;
        e.key = MethodKey::Of(owner, method);
        e.fn = [owner, method](Args... args) { (owner->*method)(args...); };
    }
    /// Removes the latest live subscription of `owner->method`; nothing when there is none.
    template <class T, class M>
        requires std::is_member_function_pointer_v<M>
    void Unsubscribe(T* owner, M method) {
        MethodKey key = MethodKey::Of(owner, method);
        for (size_t i = entries_.size(); i-- > 0;) {
            Entry& e = entries_[i];
            if (e.removedSeq == 0 && e.hasOwner && e.key == key) { Remove(e); return; }
        }
    }
    /// Subscribes a function; the token unsubscribes it.
    SignalToken Subscribe(std::function<void(Args...)> fn) {
        Entry& e = Append();
        e.fn = std::move(fn);
        return e.token;
    }
    /// Subscribes a function that is skipped once `owner` has died.
    SignalToken Subscribe(const Handled* owner, std::function<void(Args...)> fn) {
        Entry& e = Append();
        e.owner = owner->Handle();
        e.hasOwner = true;
        e.fn = std::move(fn);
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
            Entry& e = entries_[i];  // deque: stays put while subscribers append
            if (e.removedSeq != 0 && e.removedSeq < start) continue;
            if (e.hasOwner && !HandleTable::IsAlive(e.owner)) continue;
            e.fn(args...);
        }
    }
    void operator()(Args... args) { Raise(std::forward<Args>(args)...); }

    /// Number of live subscriptions (owners dead or alive).
    size_t Count() const {
        size_t n = 0;
        for (const Entry& e : entries_) n += e.removedSeq == 0;
        return n;
    }
    /// True when at least one live subscription exists.
    bool HasSubscribers() const { return Count() > 0; }

private:
    struct MethodKey {
        const void* object = nullptr;
        unsigned char bytes[2 * sizeof(void*)] = {};
        template <class T, class M>
        static MethodKey Of(T* owner, M method) {
            static_assert(sizeof(M) <= sizeof(bytes), "member function pointer too large");
            MethodKey k;
            k.object = owner;
            std::memcpy(k.bytes, &method, sizeof(M));
            return k;
        }
        bool operator==(const MethodKey& o) const {
            return object == o.object && std::memcmp(bytes, o.bytes, sizeof bytes) == 0;
        }
    };
    struct Entry {
        std::function<void(Args...)> fn;
        HandleId owner;
        bool hasOwner = false;
        MethodKey key;
        SignalToken token;
        uint64_t removedSeq = 0;
    };
    struct Depth {
        explicit Depth(Signal& s) : s_(s) { ++s_.depth_; }
        ~Depth() {
            if (--s_.depth_ == 0 && s_.removed_ > 0) s_.Compact();
        }
        Signal& s_;
    };

    Entry& Append() {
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
        std::erase_if(entries_, [](const Entry& e) { return e.removedSeq != 0; });
        removed_ = 0;
    }

    std::deque<Entry> entries_;
    uint64_t seq_ = 0;
    uint64_t nextToken_ = 0;
    int depth_ = 0;
    size_t removed_ = 0;
};

}  // namespace Engine
