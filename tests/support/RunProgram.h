#pragma once
// Another program run to its end, as tests start the project's programs and the tools that
// check their output.

#include <sys/types.h>

#include <string>
#include <vector>

struct TProgramRun {
    int Status = -1; // the exit status; -1 when the program could not run or was killed
    std::string Output;
};

// Runs args[0] (looked for in PATH when it holds no "/") with the other arguments, without
// a shell, so that no argument is interpreted. Output is the standard output, followed
// by the standard error interleaved when withStandardError; otherwise that is dropped. A
// program still running after WaitLimit is killed with what it started, and the test fails.
TProgramRun RunProgram(std::vector<std::string> args, bool withStandardError = true);

// Starts args[0] as RunProgram does, its output dropped, and gives its process id, -1 when
// it could not start; it leads a process group of its own. Wait for it with WaitForChild
// (support/Deadline.h).
pid_t StartProgram(std::vector<std::string> args);
