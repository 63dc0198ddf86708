/*
 * Checks that one DoEvents() call runs due timers and queued calls.
 */
#include "platform/runtime/events.h"

#include <QTimer>

#include <gtest/gtest.h>

TEST(DoEvents, RunsWaitingTimersAndQueuedCallsOnce)
{
    int timers = 0, queued = 0, rearmed = 0;
    QTimer::singleShot(0, [&] { ++timers; });
    QObject context;
    QMetaObject::invokeMethod(&context, [&] { ++queued; }, Qt::QueuedConnection);
    DoEvents();
    EXPECT_EQ(timers, 1);
    EXPECT_EQ(queued, 1);

    // Work posted while the events are handled waits for the next call.
    QMetaObject::invokeMethod(&context, [&] {
        // The first DoEvents() runs the outer call, which posts the inner one; after the second,
        // the inner call must have run exactly once.
        QMetaObject::invokeMethod(&context, [&] { ++rearmed; }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
    DoEvents();
    DoEvents();
    EXPECT_EQ(rearmed, 1);
}
