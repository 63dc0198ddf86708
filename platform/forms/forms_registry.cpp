/*
 * Keeps track of which forms are loaded, which one stands as the default of its class, and which
 * unloaded ones still wait to be deleted. A default instance moves from owned_ to released_ when
 * it is unloaded, and a sweep run from the event loop later destroys it if no handler or modal
 * loop of it is running. Loading a released form before that moves it back. The functions in
 * namespace Forms forward to the single registry, so they all share this state.
 */
#include "platform/forms/forms_registry.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "platform/forms/form.h"
#include "platform/forms/form_access.h"

namespace {
void endProgramWhenNoForms()
{
    // posted: an unload before the event loop starts must end it as well
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        []() {
            // Counted again when the posted call runs, so a form loaded in the meantime keeps the
            // program going.
            if (Forms::Count() == 0)
                QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}

void deleteRemainingForms()
{
    FormsRegistry::instance().clear();
}
} // namespace

FormsRegistry::FormsRegistry() : lastFormUnloaded(&endProgramWhenNoForms)
{
    // windows left at the end go before the application object does
    qAddPostRoutine(&deleteRemainingForms);
}

FormsRegistry& FormsRegistry::instance()
{
    // Never destroyed: windows still loaded when the process ends through
    // exit() are not deleted after the window and menu tables they use.
    static auto* r = new FormsRegistry;
    return *r;
}

void FormsRegistry::clear()
{
    // The lists are emptied before any form is destroyed, so a destructor that reaches the
    // registry again never meets a vector that is halfway through deleting its elements.
    auto owned = std::move(owned_);
    auto released = std::move(released_);
    owned.clear();
    released.clear();
}

Form* FormsRegistry::defaultInstance(std::type_index type) const
{
    const auto it = defaults_.find(type);
    return it == defaults_.end() ? nullptr : it->second;
}

void FormsRegistry::adoptDefault(std::type_index type, std::unique_ptr<Form> form)
{
    // The raw pointer has to be taken before the move empties form. Forms::Get calls this before
    // Load, so a Get of the same class from inside Form_Load finds this instance instead of
    // creating a second one.
    defaults_[type] = form.get();
    owned_.push_back(std::move(form));
}

void FormsRegistry::load(Form& form)
{
    if (form.loaded_)
        return;
    // a released default instance loaded again becomes the default once more
    const auto it = std::find_if(released_.begin(), released_.end(), [&](const auto& p) { return p.get() == &form; });
    if (it != released_.end()) {
        // typeid of a polymorphic reference gives the class of the actual object, the same key Get
        // uses. If a newer default has been created since, that one keeps the entry and this form
        // only returns to owned_.
        const std::type_index type(typeid(form));
        if (!defaults_.count(type))
            defaults_[type] = &form;
        owned_.push_back(std::move(*it));
        released_.erase(it);
    }
    // Marked as loaded before Form_Load runs, so a nested Load of the same form returns at once
    // and a handler may already unload it.
    form.loaded_ = true;
    loaded_.push_back(&form);
    FormAccess::Busy busy(form);
    form.Form_Load();
}

bool FormsRegistry::unload(Form& form, int unloadMode)
{
    if (!form.loaded_ || form.unloading_)
        return false;
    FormAccess::Busy busy(form);
    // While this is set, an Unload of the same form from within its own handlers returns false
    // instead of running them again. Reset clears it on each return path, including a cancelled
    // unload.
    form.unloading_ = true;
    struct Reset {
        Form& f;
        ~Reset() { f.unloading_ = false; }
    } reset{form};
    int cancel = 0;
    form.Form_QueryUnload(cancel, unloadMode);
    if (cancel || !form.loaded_)
        return false;
    form.Form_Unload(cancel);
    if (cancel || !form.loaded_)
        return false;
    form.loaded_ = false;
    if (form.window_)
        form.window_->hide();
    form.endModal();
    loaded_.erase(std::remove(loaded_.begin(), loaded_.end(), &form), loaded_.end());
    if (active_ == &form)
        active_ = nullptr;
    // Only hands the form over for later deletion, so form is still valid here and for callers
    // further up the stack.
    release(form);
    if (loaded_.empty() && lastFormUnloaded)
        lastFormUnloaded();
    return true;
}

void FormsRegistry::release(Form& form)
{
    for (auto it = defaults_.begin(); it != defaults_.end(); ++it)
        if (it->second == &form) {
            defaults_.erase(it);
            break;
        }
    // A form that is not in owned_ is not the registry's to delete; it just loses its default
    // entry, if it had one.
    const auto it = std::find_if(owned_.begin(), owned_.end(), [&](const auto& p) { return p.get() == &form; });
    if (it != owned_.end()) {
        released_.push_back(std::move(*it));
        owned_.erase(it);
        sweepLater();
    }
}

void FormsRegistry::forget(Form* form)
{
    loaded_.erase(std::remove(loaded_.begin(), loaded_.end(), form), loaded_.end());
    for (auto it = defaults_.begin(); it != defaults_.end(); ++it)
        if (it->second == form) {
            defaults_.erase(it);
            break;
        }
    if (active_ == form)
        active_ = nullptr;
    // a form owned here is being deleted by its unique_ptr: leave the pointer be
}

void FormsRegistry::activated(Form* form)
{
    // unload and forget clear active_, so a form that is loaded again gets its activation event
    // even if it was the last active one.
    if (active_ == form)
        return;  // back from another program: no new activation
    active_ = form;
    form->raiseActivate();
}

void FormsRegistry::sweepLater()
{
    // One pending timer serves any number of released forms.
    if (sweepPosted_ || released_.empty())
        return;
    sweepPosted_ = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [this]() {
        // Cleared before sweeping, so a form released by a destructor during the sweep can post
        // the next one.
        sweepPosted_ = false;
        sweep();
    });
}

void FormsRegistry::sweep()
{
    std::vector<std::unique_ptr<Form>> doomed;
    for (auto it = released_.begin(); it != released_.end();) {
        // A nested event loop can fire the timer while a handler is still on the stack; such a
        // form stays in released_ for a later sweep.
        if ((*it)->busy_ == 0 && !(*it)->modalLoop_) {
            doomed.push_back(std::move(*it));
            it = released_.erase(it);
        } else {
            ++it;
        }
    }
    doomed.clear();  // the forms' destructors run here, outside the list
}

namespace Forms {

void Load(Form& form)
{
    FormsRegistry::instance().load(form);
}

bool Unload(Form& form, int unloadMode)
{
    return FormsRegistry::instance().unload(form, unloadMode);
}

std::vector<Form*> Loaded()
{
    // The caller gets a copy, so it can unload forms while walking through the list.
    return FormsRegistry::instance().loaded();
}

int Count()
{
    return int(FormsRegistry::instance().loaded().size());
}

void SetLastFormUnloadedHandler(std::function<void()> handler)
{
    // Replaces the default that ends the event loop; an empty function means nothing happens after
    // the last unload.
    FormsRegistry::instance().lastFormUnloaded = std::move(handler);
}

namespace detail {
Form* defaultInstance(std::type_index type)
{
    return FormsRegistry::instance().defaultInstance(type);
}

void adoptDefault(std::type_index type, std::unique_ptr<Form> form)
{
    FormsRegistry::instance().adoptDefault(type, std::move(form));
}
} // namespace detail

} // namespace Forms
