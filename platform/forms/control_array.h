#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/forms/container.h"
#include "platform/runtime/error.h"

// A control array: elements of one kind sharing a name, each with its index,
// and event handlers that receive the element's index first:
//
//     ControlArray<TextBox> Text1{*this, "Text1", 8};          // Text1(0) .. Text1(7)
//     Text1.On(&TextBox::Change, [this](int index) { ... });
//     Text1.On(&TextBox::KeyDown, [this](int index, int& keyCode, int shift) { ... });
//     Text1(3).SetText("x");
//
// Elements added later with Load get the handlers bound so far.
template <class T>
class ControlArray {
public:
    ControlArray(Container& container, const QString& name, int count = 0) : container_(container), name_(name)
    {
        for (int i = 0; i < count; ++i)
            Load(i);
    }

    ControlArray(Container& container, const QString& name, std::initializer_list<int> indexes)
        : container_(container), name_(name)
    {
        for (int i : indexes)
            Load(i);
    }

    // Error 9 for an index without an element.
    T& operator()(int index) const
    {
        const auto it = elements_.find(index);
        if (it == elements_.end())
            Raise(rterr::SubscriptOutOfRange);
        return *it->second;
    }
    bool Exists(int index) const { return elements_.count(index) != 0; }
    int Count() const { return int(elements_.size()); }
    int LBound() const { return elements_.empty() ? 0 : elements_.begin()->first; }
    int UBound() const { return elements_.empty() ? -1 : elements_.rbegin()->first; }

    // Adds an element (error 360 when the index is taken).
    T& Load(int index)
    {
        if (Exists(index))
            Raise(360, {}, QStringLiteral("Object already loaded"));
        auto element = std::make_unique<T>(container_, name_, index);
        T& ref = *element;
        elements_.emplace(index, std::move(element));
        for (const auto& bind : binders_)
            bind(ref);
        return ref;
    }
    void Unload(int index) { elements_.erase(index); }

    // Binds an event of every element to one handler taking the index first.
    template <class C, class... A>
    void On(std::function<void(A...)> C::*event, std::type_identity_t<std::function<void(int, A...)>> handler)
    {
        static_assert(std::is_base_of_v<C, T>, "the event belongs to another kind of control");
        auto bind = [event, handler](T& element) {
            const int index = element.Index();
            element.*event = [handler, index](A... args) { handler(index, args...); };
        };
        binders_.push_back(bind);
        for (auto& [index, element] : elements_)
            bind(*element);
    }

    // Elements in index order.
    template <class F>
    void ForEach(F&& f) const
    {
        for (const auto& [index, element] : elements_)
            f(*element);
    }

private:
    Container& container_;
    QString name_;
    std::map<int, std::unique_ptr<T>> elements_;
    std::vector<std::function<void(T&)>> binders_;
};
