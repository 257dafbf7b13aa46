#pragma once

#include <functional>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zerval::test
{
/** Runs work in a child process whose files cannot grow past limitBytes, as on a full disk: a
    write that crosses the limit is cut short and the next one fails with EFBIG (SIGXFSZ is
    ignored, as a program that handles write errors would). Returns the text work returned, or
    "<child failed>" when it did not finish. */
inline std::string runWithFileSizeLimit (rlim_t limitBytes, const std::function<std::string()>& work)
{
    int fds[2];

    if (::pipe (fds) != 0)
        return "<child failed>";

    const pid_t child = ::fork();

    if (child == 0)
    {
        ::close (fds[0]);
        ::signal (SIGXFSZ, SIG_IGN);
        const rlimit limit { limitBytes, limitBytes };
        ::setrlimit (RLIMIT_FSIZE, &limit);
        const auto text = work();
        const auto written = ::write (fds[1], text.data(), text.size());
        ::_exit (written == (ssize_t) text.size() ? 0 : 1);
    }

    ::close (fds[1]);
    std::string text;
    char buffer[512];

    for (ssize_t n; (n = ::read (fds[0], buffer, sizeof (buffer))) > 0;)
        text.append (buffer, (size_t) n);

    ::close (fds[0]);
    int status = 0;

    if (child < 0 || ::waitpid (child, &status, 0) != child || ! WIFEXITED (status)
        || WEXITSTATUS (status) != 0)
        return "<child failed>";

    return text;
}
} // namespace zerval::test
