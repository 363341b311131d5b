/*
 * Makes numbered texts on several threads and hands them to one consumer on the calling thread in
 * ascending order. The makers draw numbers from a shared counter and put each text into its slot,
 * while the caller waits for the slot that is next in turn. One mutex guards all shared state, and
 * one condition variable announces each change of it.
 */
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
    // There are never more makers than texts, and 0 threads or 0 texts still gives one, which
    // takes the plain loop below.
    const std::size_t makers = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(count, 1));
    if (makers == 1) {
        for (std::size_t at = 0; at < count; ++at)
            take(at, make(at));
        return;
    }
    // The makers make the texts while the calling thread hands them on, which mostly waits
    // for the system to write them.
    const std::size_t ahead = 2 * makers;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::optional<std::string>> made(count);
    std::size_t next = 0;  // the next text to make
    std::size_t taken = 0; // the texts handed to `take`
    bool stop = false;
    std::exception_ptr failure;
    const auto fail = [&] {
        // Keeps only the first exception; stop then wakes everyone who waits.
        const std::lock_guard lock(mutex);
        if (!failure)
            failure = std::current_exception();
        stop = true;
        changed.notify_all();
    };
    const auto makeTexts = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            // Bounds the finished texts held in memory: with 3 makers, ahead is 6, so text 6 is
            // not begun before text 0 has been taken.
            changed.wait(lock, [&] { return stop || next == count || next < taken + ahead; });
            if (stop || next == count)
                return;
            const std::size_t mine = next++;
            lock.unlock();
            std::string text;
            try {
                text = make(mine);
            } catch (...) {
                fail();
                return;
            }
            lock.lock();
            made[mine] = std::move(text);
            changed.notify_all();
        }
    };
    std::vector<std::thread> running;
    for (std::size_t maker = 0; maker < makers; ++maker)
        running.emplace_back(makeTexts);
    {
        std::unique_lock lock(mutex);
        while (!stop && taken < count) {
            changed.wait(lock, [&] { return stop || made[taken].has_value(); });
            if (stop)
                break;
            // Moved out under the lock; take then runs without it, so the makers go on during a
            // slow write. Only this thread changes taken, which is why it may read it unlocked.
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
    // The makers use this function's locals by reference, so they must all have ended before an
    // exception leaves it.
    for (std::thread& thread : running)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}
