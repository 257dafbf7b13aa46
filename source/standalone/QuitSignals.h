#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace zerval::standalone
{
/** Turns the signals that ask a program to end (SIGTERM at logout or from kill, SIGINT from the
    terminal, SIGHUP when the terminal goes) into a normal quit, so the app stores its settings as
    when its window is closed. The handler only writes a byte to a pipe; the message thread reads
    it and calls onQuitRequest. Signals within a second of the first are the same request; a later
    one, while the app has still not ended, ends it at once, as the signal would have without this. Signals that were ignored when the app started (nohup) stay
    ignored. One instance at a time; the previous handlers come back when it goes. */
class QuitSignals
{
public:
    explicit QuitSignals (std::function<void()> onQuitRequest);
    ~QuitSignals();

private:
    void readPipe();

    std::function<void()> onQuitRequest;

    JUCE_DECLARE_NON_COPYABLE (QuitSignals)
};
} // namespace zerval::standalone
