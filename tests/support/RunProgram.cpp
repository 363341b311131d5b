#include "support/RunProgram.h"

#include "support/Deadline.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

TProgramRun RunProgram(std::vector<std::string> args, bool withStandardError) {
    int out[2];
    if (args.empty() || pipe(out) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0); // what it starts in turn ends with it at the deadline
        dup2(out[1], 1);
        if (withStandardError) {
            dup2(out[1], 2);
        } else {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
        }
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    TProgramRun run;
    if (child < 0) {
        close(out[0]);
        return run;
    }
    setpgid(child, child);
    const TDeadline deadline(args[0] + " to end");
    if (!ReadToEnd(out[0], run.Output, deadline))
        ::kill(-child, SIGKILL);
    close(out[0]);
    const std::optional<int> status = WaitForChild(child, deadline);
    if (status && WIFEXITED(*status))
        run.Status = WEXITSTATUS(*status);
    return run;
}
