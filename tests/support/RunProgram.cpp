#include "support/RunProgram.h"

#include "support/Deadline.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child running args[0] in a process group of its own (so that what it starts in turn
// ends with it at a deadline), its standard output to `out`, its standard error there too
// when withStandardError, else dropped; -1 when there is none.
pid_t Spawn(std::vector<std::string> args, int out, bool withStandardError) {
    if (args.empty())
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(out >= 0 ? out : null, 1);
        dup2(out >= 0 && withStandardError ? out : null, 2);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (child > 0)
        setpgid(child, child);
    return child;
}

} // namespace

TProgramRun RunProgram(std::vector<std::string> args, bool withStandardError) {
    int out[2];
    if (args.empty() || pipe2(out, O_CLOEXEC) != 0)
        return {};
    const std::string name = args[0];
    const pid_t child = Spawn(std::move(args), out[1], withStandardError);
    close(out[1]);
    TProgramRun run;
    if (child < 0) {
        close(out[0]);
        return run;
    }
    const TDeadline deadline(name + " to end");
    if (!ReadToEnd(out[0], run.Output, deadline))
        ::kill(-child, SIGKILL);
    close(out[0]);
    const std::optional<int> status = WaitForChild(child, deadline);
    if (status && WIFEXITED(*status))
        run.Status = WEXITSTATUS(*status);
    return run;
}

pid_t StartProgram(std::vector<std::string> args) {
    return Spawn(std::move(args), -1, false);
}
