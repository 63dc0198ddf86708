#pragma once

#include <QString>

#include <functional>

// The progress texts the catalogue routines show in the splash window during
// start-up. Start-up connects the sinks; until then the texts go nowhere.

using StartupStatusSink = std::function<void(const QString& text)>;

// Shows a progress text; returns at once.
void ShowStartupStatus(const QString& text);
// Shows a progress text and lets the event loop run once.
void ShowStartupStatusAndYield(const QString& text);
// Installs the sink (empty: none); returns the previous one.
StartupStatusSink SetStartupStatusSink(StartupStatusSink sink);

// Called right before the file phase asks whether to make the catalogue
// accessible: start-up hides the splash window and shows the main window.
void PrepareForStartupQuestion();
std::function<void()> SetStartupQuestionHook(std::function<void()> hook);
