#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

class Form;

// Inside the forms layer: the loaded forms, the default instances and the
// released ones waiting until their handlers have returned.
class FormsRegistry {
public:
    static FormsRegistry& instance();
    // Deletes every form the registry owns.
    void clear();

    void load(Form& form);
    bool unload(Form& form, int unloadMode);
    // A form object is being destroyed: drop every mention of it.
    void forget(Form* form);
    // The form became the active window of the program.
    void activated(Form* form);
    // Deletes the released forms that run no handler, once events are processed.
    void sweepLater();

    Form* defaultInstance(std::type_index type) const;
    void adoptDefault(std::type_index type, std::unique_ptr<Form> form);

    const std::vector<Form*>& loaded() const { return loaded_; }
    std::function<void()> lastFormUnloaded;

private:
    FormsRegistry();
    void sweep();
    void release(Form& form);

    std::vector<Form*> loaded_;
    std::unordered_map<std::type_index, Form*> defaults_;
    std::vector<std::unique_ptr<Form>> owned_;     // default instances
    std::vector<std::unique_ptr<Form>> released_;  // unloaded, deleted by the next sweep
    Form* active_ = nullptr;
    bool sweepPosted_ = false;
};
