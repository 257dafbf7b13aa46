#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

/** How RenderProcess starts the renderer, besides its arguments. */
struct Launch
{
    std::vector<int> ignoredSignals; ///< ignored from the start, as nohup or a shell's & leave them
    std::optional<rlim_t> fileSizeLimit; ///< RLIMIT_FSIZE: a write past it fails, or raises SIGXFSZ
    std::vector<std::string> environment; ///< NAME=VALUE, before the test's own environment
};

/** zerval-render running in the background, so that a test can act while it renders. It is
    killed if still running when the object goes. */
class RenderProcess
{
public:
    explicit RenderProcess (const juce::StringArray& args, const Launch& launch = {})
    {
        std::vector<std::string> argStrings { ZERVAL_RENDER_PATH };
        for (auto& a : args)
            argStrings.push_back (a.toStdString());

        std::vector<std::string> envStrings (launch.environment);
        for (char** e = environ; *e != nullptr; ++e)
            envStrings.emplace_back (*e);

        // Everything the child needs is made before the fork: after it, only calls that are
        // safe in a copy of a threaded process.
        std::vector<char*> argv, envp;
        for (auto& a : argStrings)
            argv.push_back (a.data());
        argv.push_back (nullptr);
        for (auto& e : envStrings)
            envp.push_back (e.data());
        envp.push_back (nullptr);

        int fds[2];
        if (::pipe2 (fds, O_CLOEXEC) != 0)
            return;

        const bool limited = launch.fileSizeLimit.has_value();
        const rlimit limit { limited ? *launch.fileSizeLimit : 0, limited ? *launch.fileSizeLimit : 0 };

        pid = ::fork();

        if (pid == 0)
        {
            ::dup2 (fds[1], STDOUT_FILENO);
            ::dup2 (fds[1], STDERR_FILENO);

            for (int s : launch.ignoredSignals)
                ::signal (s, SIG_IGN);

            if (limited)
                ::setrlimit (RLIMIT_FSIZE, &limit);

            ::execve (argv[0], argv.data(), envp.data());
            ::_exit (127);
        }

        ::close (fds[1]);
        readEnd = fds[0];
    }

    ~RenderProcess()
    {
        if (pid > 0 && ! status)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }

        if (readEnd >= 0)
            ::close (readEnd);
    }

    pid_t getPid() const noexcept { return pid; }

    /** Whether the renderer has a file open for writing in the folder: its output, named or not. */
    bool isWritingInto (const juce::File& folder) const
    {
        const auto prefix = (folder.getFullPathName() + "/").toStdString();
        const auto procFolder = "/proc/" + std::to_string (pid);
        DIR* fds = ::opendir ((procFolder + "/fd").c_str());

        if (fds == nullptr)
            return false;

        bool writing = false;

        while (auto* entry = ::readdir (fds))
        {
            char target[4096] = {};
            const auto length =
                ::readlink ((procFolder + "/fd/" + entry->d_name).c_str(), target, sizeof (target) - 1);

            if (length <= 0 || std::string (target, (size_t) length).rfind (prefix, 0) != 0)
                continue;

            std::ifstream info (procFolder + "/fdinfo/" + entry->d_name);

            for (std::string line; std::getline (info, line);)
                if (line.rfind ("flags:", 0) == 0
                    && (std::stol (line.substr (6), nullptr, 8) & O_ACCMODE) != O_RDONLY)
                    writing = true;
        }

        ::closedir (fds);
        return writing;
    }

    /** Waits until the renderer writes into the folder; false if it ended or took too long. */
    bool waitUntilWritingInto (const juce::File& folder, int timeoutMs = 20000)
    {
        for (int waited = 0; waited < timeoutMs; ++waited)
        {
            if (isWritingInto (folder))
                return true;

            if (hasEnded())
                return false;

            ::usleep (1000);
        }

        return false;
    }

    /** The status as waitpid gives it, or nothing if the renderer did not start or had to be
        killed after the timeout. */
    std::optional<int> wait (int timeoutMs = 60000)
    {
        for (int waited = 0; waited < timeoutMs && ! hasEnded(); ++waited)
            ::usleep (1000);

        if (! hasEnded())
        {
            ::kill (pid, SIGKILL);
            int ignored = 0;
            ::waitpid (pid, &ignored, 0);
            status = ignored;
            return std::nullopt;
        }

        return status;
    }

    /** What the renderer wrote to stdout and stderr; call after it ended. */
    juce::String output()
    {
        juce::MemoryOutputStream text;
        char buffer[4096];

        for (ssize_t n; (n = ::read (readEnd, buffer, sizeof (buffer))) > 0;)
            text.write (buffer, (size_t) n);

        return text.toString();
    }

private:
    /** True once it ended, or if it never started. */
    bool hasEnded()
    {
        if (status || pid <= 0)
            return true;

        int s = 0;
        if (::waitpid (pid, &s, WNOHANG) != pid)
            return false;

        status = s;
        return true;
    }

    pid_t pid = -1;
    int readEnd = -1;
    std::optional<int> status;
};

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
