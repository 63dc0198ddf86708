#pragma once

#include "platform/forms/form.h"

#include <QApplication>

// The end every test that loads forms shares, from the platform's own tests
// up to the whole program's.
namespace harness {

// Lets queued work (deferred deletions, posted messages) run.
inline void Settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Unloads every form still loaded.
inline void UnloadAllForms()
{
    for (Form* f : Forms::Loaded())
        Forms::Unload(*f);
}

// Every form unloaded and its queued work run; unloading the last form ends
// the event loop again, as it does in the program.
inline void EndFormsTest()
{
    UnloadAllForms();
    Settle();
    Forms::SetLastFormUnloadedHandler({});
}

} // namespace harness
