#include "report/TextsInOrder.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

void MakeTextsInOrder(std::size_t count, unsigned threads,
                      const std::function<std::string(std::size_t)>& make,
                      const std::function<void(std::size_t, std::string)>& take) {
    const std::size_t makers = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(count, 1));
    if (makers == 1) {
        for (std::size_t at = 0; at < count; ++at)
            take(at, make(at));
        return;
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::optional<std::string>> made(count);
    std::size_t next = 0;  // the next text to make
    std::size_t taken = 0; // the texts handed to `take`
    bool stop = false;
    std::exception_ptr failure;
    const auto fail = [&] {
        const std::lock_guard lock(mutex);
        if (!failure)
            failure = std::current_exception();
        stop = true;
        changed.notify_all();
    };
    // Makes the next text, once it is among the `makers` from the one taken next; false
    // when there is none to make, or `wait` is false and its turn has not come.
    const auto makeNext = [&](std::unique_lock<std::mutex>& lock, bool wait) {
        const auto due = [&] { return stop || next == count || next < taken + makers; };
        if (wait)
            changed.wait(lock, due);
        if (stop || next == count || !due())
            return false;
        const std::size_t mine = next++;
        lock.unlock();
        std::string text;
        try {
            text = make(mine);
        } catch (...) {
            fail();
            lock.lock();
            return false;
        }
        lock.lock();
        made[mine] = std::move(text);
        changed.notify_all();
        return true;
    };
    std::vector<std::thread> running;
    for (std::size_t helper = 1; helper < makers; ++helper)
        running.emplace_back([&] {
            std::unique_lock lock(mutex);
            while (makeNext(lock, true)) {
            }
        });
    {
        std::unique_lock lock(mutex);
        while (!stop && taken < count) {
            if (!made[taken]) {
                // Its maker is at it, or it is the calling thread's to make.
                if (!makeNext(lock, false))
                    changed.wait(lock, [&] { return stop || made[taken].has_value(); });
                continue;
            }
            std::string text = std::move(*made[taken]);
            made[taken].reset();
            lock.unlock();
            try {
                take(taken, std::move(text));
            } catch (...) {
                fail();
            }
            lock.lock();
            ++taken;
            changed.notify_all();
        }
        stop = true;
        changed.notify_all();
    }
    for (std::thread& thread : running)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}
