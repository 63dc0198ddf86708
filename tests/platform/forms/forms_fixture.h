#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <functional>

#include "platform/forms/form.h"
#include "support/form_teardown.h"

// Each test starts and ends without loaded forms, and unloading the last form
// does not end the test program's event loop.
class FormsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lastUnloaded = 0;
        Forms::SetLastFormUnloadedHandler([this]() { ++lastUnloaded; });
    }
    void TearDown() override
    {
        harness::EndFormsTest();
    }
    // Lets queued work (deferred deletions, posted messages) run.
    static void settle() { harness::Settle(); }
    // Runs `step` from the event loop once the current call is waiting.
    static void later(std::function<void()> step, int ms = 0)
    {
        QTimer::singleShot(ms, qApp, std::move(step));
    }

    int lastUnloaded = 0;
};
