#pragma once

#include <functional>
#include <utility>
#include <vector>

// Several receivers of one event: a form's own handler plus objects that sink
// the same event (a splitter listening to the form's Resize). Receivers run in
// the order they were added; one may remove itself or others while running.
template <class... Args>
class Listeners {
public:
    using Handler = std::function<void(Args...)>;

    // Returns an id for Remove.
    int Add(Handler handler)
    {
        const int id = ++lastId_;
        items_.push_back({id, std::move(handler)});
        return id;
    }

    void Remove(int id)
    {
        for (auto it = items_.begin(); it != items_.end(); ++it)
            if (it->id == id) {
                items_.erase(it);
                return;
            }
    }

    bool empty() const { return items_.empty(); }

    void Raise(Args... args) const
    {
        const auto copy = items_;  // a receiver may change the list
        for (const auto& item : copy)
            if (item.handler)
                item.handler(args...);
    }

private:
    struct Item {
        int id;
        Handler handler;
    };
    std::vector<Item> items_;
    int lastId_ = 0;
};
