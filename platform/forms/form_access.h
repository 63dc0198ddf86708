#pragma once

#include "platform/win/window.h"

class Form;
class QWidget;

// Inside the forms layer: marks a form as running one of its handlers, so an
// unload from inside a handler does not delete it under the handler's feet.
struct FormAccess {
    class Busy {
    public:
        explicit Busy(Form& form);
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        Form& form_;
    };
};

// The button a mouse message is about (vbLeftButton...), or the buttons held
// for a move.
int MouseButtonOfMessage(UINT msg, WPARAM keys);

// Brings a top-level window to the front (where the platform stacks windows).
void raiseWindow(QWidget* window);
