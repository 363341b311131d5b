#pragma once
// Every wait of a test ends: what it waits for (another program, a pipe, a condition) has
// until a deadline, and past it the test fails with a message naming what it waited for.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

// The longest a test waits for one thing: far more than a slow machine under the
// sanitizers takes for any of them.
inline constexpr std::chrono::seconds WaitLimit{300};

class TDeadline {
  public:
    // `what` completes "waiting for ...", as in "quorvane-cli to end".
    explicit TDeadline(std::string what, std::chrono::milliseconds limit = WaitLimit);

    bool Passed() const;
    // What is left of the limit, for poll(): 0 once it has passed.
    int MillisecondsLeft() const;
    // Adds the test failure "Gave up after N s waiting for <what>", once however often called.
    void Fail() const;

  private:
    std::string what_;
    std::chrono::milliseconds limit_;
    std::chrono::steady_clock::time_point end_;
    mutable bool failed_ = false;
};

// Checks `ready` every few milliseconds until it holds; false, with the deadline's failure,
// once the deadline has passed.
bool WaitUntil(const TDeadline& deadline, const std::function<bool()>& ready);

// Reads `fd` to its end; false, with the deadline's failure, when it is still open at the
// deadline.
bool ReadToEnd(int fd, std::string& text, const TDeadline& deadline);

// The wait status of the child `pid` once it has ended. At the deadline the child is killed,
// with the process group it leads if it leads one, the deadline's failure added, and nothing
// is given.
std::optional<int> WaitForChild(pid_t pid, const TDeadline& deadline);
