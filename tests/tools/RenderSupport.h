#pragma once

#include <juce_core/juce_core.h>

namespace zerval::test
{
struct RenderRun
{
    int exitCode;
    juce::String output; // stdout and stderr together
};

/** Runs zerval-render with the arguments; a run that outlasts the timeout is killed and
    reported with exit code -2, so a hang fails the test instead of stalling it. */
inline RenderRun runRender (const juce::StringArray& args, int timeoutMs = 60000)
{
    juce::StringArray command;
    command.add (ZERVAL_RENDER_PATH);
    command.addArray (args);

    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, "could not start" };

    // The renderer writes a line or two, well within a pipe's buffer, so it never waits for us.
    if (! process.waitForProcessToFinish (timeoutMs))
    {
        process.kill();
        return { -2, "timed out: " + args.joinIntoString (" ") };
    }

    return { (int) process.getExitCode(), process.readAllProcessOutput() };
}
} // namespace zerval::test
