/*
 * Bounds each wait by a point on the steady clock, so changes to the system time do not move it.
 * WaitUntil and WaitForChild look again after short sleeps, while ReadToEnd sleeps in poll for the
 * time left. Whichever finds the deadline passed calls Fail, and one deadline can serve several
 * waits in a row.
 */
#include "support/Deadline.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <thread>

namespace {

constexpr std::chrono::milliseconds Step{5};

} // namespace

TDeadline::TDeadline(std::string what, std::chrono::milliseconds limit)
    : what_(std::move(what)), limit_(limit), end_(std::chrono::steady_clock::now() + limit) {}

bool TDeadline::Passed() const {
    return std::chrono::steady_clock::now() >= end_;
}

int TDeadline::MillisecondsLeft() const {
    // Rounds down and stops at 0, because poll takes a negative timeout as waiting without end.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end_ - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

void TDeadline::Fail() const {
    if (failed_)
        return;
    failed_ = true;
    // Whole seconds are printed as such: 300000 ms gives "300 s", but 1500 ms leaves 500 over and
    // gives "1500 ms".
    const bool seconds = limit_ % std::chrono::seconds(1) == std::chrono::milliseconds(0);
    ADD_FAILURE() << "Gave up after "
                  << (seconds ? std::to_string(limit_ / std::chrono::seconds(1)) + " s"
                              : std::to_string(limit_.count()) + " ms")
                  << " waiting for " << what_;
}

bool WaitUntil(const TDeadline& deadline, const std::function<bool()>& ready) {
    while (!ready()) {
        if (deadline.Passed()) {
            deadline.Fail();
            return false;
        }
        std::this_thread::sleep_for(Step);
    }
    return true;
}

bool ReadToEnd(int fd, std::string& text, const TDeadline& deadline) {
    char buffer[4096];
    for (;;) {
        pollfd readable{fd, POLLIN, 0};
        // Past the deadline, 0 stands for a timeout without polling, so a writer that never pauses
        // cannot keep the loop going.
        const int ready = deadline.Passed() ? 0 : ::poll(&readable, 1, deadline.MillisecondsLeft());
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            deadline.Fail();
            return false;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || (errno != EINTR && errno != EAGAIN))
            return true; // the end, or EIO from a terminal whose program has ended
    }
}

std::optional<int> WaitForChild(pid_t pid, const TDeadline& deadline) {
    int status = 0;
    for (;;) {
        // WNOHANG gives 0 while the child runs, which leaves room to check the deadline.
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            return status;
        if (ended < 0 && errno != EINTR) {
            ADD_FAILURE() << "process " << pid << " is no child of this test";
            return std::nullopt;
        }
        // A negative id addresses the whole group, so it is used only when the child leads one.
        // The blocking waitpid after it reaps the killed child.
        if (ended == 0 && deadline.Passed()) {
            ::kill(::getpgid(pid) == pid ? -pid : pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            deadline.Fail();
            return std::nullopt;
        }
        std::this_thread::sleep_for(Step);
    }
}
