#pragma once
// Event: a multicast notification. Subscribing returns a Subscription that unsubscribes when it
// goes away, so a listener never outlives its owner:
//
//     class Hud : public Component {
//         Subscription _sound;  // ends with the Hud
//         void OnEnable() override {
//             _sound = AudioSettings::OnSoundChanged().Subscribe([this](bool on) { Mute(!on); });
//         }
//         void OnDisable() override { _sound.Reset(); }
//     };
//
// A widget's own handler, wired where its screen is built and meant to last as long as the
// widget, uses Listen (no handle). Subscribing or unsubscribing while raising is safe: handlers
// added during a raise are first called by the next one, removed ones are skipped at once.
// Raising with no subscriber does nothing and raising never copies the handler list.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace carrom {

using EventToken = std::uint64_t;

namespace detail {

// What a Subscription needs to find its way back; outlives the Event while a handle or a raise
// still holds it.
class EventStateBase {
public:
    virtual ~EventStateBase() = default;
    virtual void Remove(EventToken token) = 0;
    virtual bool Contains(EventToken token) const = 0;
};

}  // namespace detail

// Owns one subscription; move-only. Safe to destroy after the event it came from.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::EventStateBase> state, EventToken token)
        : _state(std::move(state)), _token(token) {}
    Subscription(Subscription&& other) noexcept
        : _state(std::move(other._state)), _token(std::exchange(other._token, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            _state = std::move(other._state);
            _token = std::exchange(other._token, 0);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    // Unsubscribes now; a second call does nothing.
    void Reset() {
        if (auto state = _state.lock(); state && _token) state->Remove(_token);
        _state.reset();
        _token = 0;
    }

    // True while the handler is still subscribed (false once reset or the event is gone).
    bool Active() const {
        auto state = _state.lock();
        return state && _token && state->Contains(_token);
    }

private:
    std::weak_ptr<detail::EventStateBase> _state;
    EventToken _token = 0;
};

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    // An event belongs to one owner; copying it would share or drop listeners silently.
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Subscription Subscribe(Handler handler) {
        auto& state = EnsureState();
        EventToken token = state.Add(std::move(handler));
        return Subscription(_state, token);
    }

    // Subscribes for the whole life of the event (see the header comment).
    void Listen(Handler handler) { EnsureState().Add(std::move(handler)); }

    void Raise(Args... args) {
        if (!_state || _state->entries.empty()) return;
        // Held so that a handler destroying the event's owner does not pull the list away.
        std::shared_ptr<State> state = _state;
        ++state->raising;
        const size_t count = state->entries.size();  // additions wait in `added` until settled
        for (size_t i = 0; i < count; ++i) {
            Entry& entry = state->entries[i];
            if (entry.live) entry.handler(args...);
        }
        if (--state->raising == 0) state->Settle();
    }

    size_t SubscriberCount() const { return _state ? _state->LiveCount() : 0; }
    void Clear() {
        if (!_state) return;
        for (auto* list : {&_state->entries, &_state->added})
            for (Entry& e : *list) e.live = false;
        _state->dirty = true;
        if (_state->raising == 0) _state->Settle();
    }

private:
    struct Entry {
        EventToken token;
        Handler handler;
        bool live;
    };

    struct State final : detail::EventStateBase {
        std::vector<Entry> entries;
        std::vector<Entry> added;  // subscribed during a raise
        int raising = 0;
        bool dirty = false;  // entries hold removed handlers to drop once no raise runs
        EventToken nextToken = 0;

        EventToken Add(Handler handler) {
            EventToken token = ++nextToken;
            (raising ? added : entries).push_back({token, std::move(handler), true});
            return token;
        }

        // Only marks the entry: the handler may be the one running now.
        void Remove(EventToken token) override {
            for (auto* list : {&entries, &added}) {
                for (Entry& e : *list) {
                    if (e.token == token && e.live) {
                        e.live = false;
                        dirty = true;
                        if (raising == 0) Settle();
                        return;
                    }
                }
            }
        }

        bool Contains(EventToken token) const override {
            for (auto* list : {&entries, &added})
                for (const Entry& e : *list)
                    if (e.token == token) return e.live;
            return false;
        }

        size_t LiveCount() const {
            size_t n = 0;
            for (auto* list : {&entries, &added})
                for (const Entry& e : *list) n += e.live ? 1 : 0;
            return n;
        }

        void Settle() {
            if (dirty) {
                // Dropped handlers die after the lists are consistent: a closure may own a
                // Subscription whose destruction comes back here.
                std::vector<Entry> dropped;
                for (auto* list : {&entries, &added}) {
                    for (Entry& e : *list)
                        if (!e.live) dropped.push_back(std::move(e));
                    std::erase_if(*list, [](const Entry& e) { return !e.live; });
                }
                dirty = false;
            }
            if (!added.empty()) {
                for (Entry& e : added) entries.push_back(std::move(e));
                added.clear();
            }
        }
    };

    State& EnsureState() {
        if (!_state) _state = std::make_shared<State>();
        return *_state;
    }

    std::shared_ptr<State> _state;
};

}  // namespace carrom
