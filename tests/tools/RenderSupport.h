#pragma once

#include <gtest/gtest.h>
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

/** A command line that zerval-render must refuse, and a word of the message it must give. */
struct Refusal
{
    juce::StringArray args;
    const char* mentions;
};

/** Each command line gets exit status 2, one line that names the problem, and no output file. */
template <typename Refusals>
void expectRefusedInOneLine (const Refusals& refusals, const juce::File& output)
{
    for (auto& r : refusals)
    {
        const auto result = runRender (r.args);
        EXPECT_EQ (result.exitCode, 2) << r.args.joinIntoString (" ");
        EXPECT_TRUE (result.output.contains (r.mentions))
            << r.args.joinIntoString (" ") << ": " << result.output;
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << result.output;
        EXPECT_FALSE (output.exists()) << r.args.joinIntoString (" ");
    }
}
} // namespace zerval::test
