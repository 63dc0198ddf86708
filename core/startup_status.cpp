/*
 * Keeps two replaceable callbacks, so that catalogue routines can report progress or announce a
 * question without knowing any window. An empty callback makes the call do nothing.
 */
#include "core/startup_status.h"

#include "platform/runtime/events.h"

namespace {

StartupStatusSink& sink()
{
    static StartupStatusSink s;
    return s;
}

std::function<void()>& questionHook()
{
    static std::function<void()> h;
    return h;
}

} // namespace

void ShowStartupStatus(const QString& text)
{
    if (sink())
        sink()(text);
}

void ShowStartupStatusAndYield(const QString& text)
{
    ShowStartupStatus(text);
    DoEvents();
}

StartupStatusSink SetStartupStatusSink(StartupStatusSink s)
{
    // A moved-from function has no defined content, so the new sink is assigned at once.
    StartupStatusSink previous = std::move(sink());
    sink() = std::move(s);
    return previous;
}

void PrepareForStartupQuestion()
{
    if (questionHook())
        questionHook()();
}

std::function<void()> SetStartupQuestionHook(std::function<void()> hook)
{
    std::function<void()> previous = std::move(questionHook());
    questionHook() = std::move(hook);
    return previous;
}
