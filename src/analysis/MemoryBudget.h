#pragma once
// The memory a run's tables may take together.

#include <atomic>
#include <cstddef>

// What an entry of a std::map of a number and a few numbers takes, with its node: the
// budget's measure of such maps, which it does not follow entry by entry.
inline constexpr std::size_t MapEntryBytes = 64;

// The memory a run's tables may take together, shared by every table and thread of the run.
class TMemoryBudget {
  public:
    explicit TMemoryBudget(std::size_t limitBytes) : limit_(limitBytes) {}
    // Takes `bytes` when they fit within the limit; false, and nothing taken, when not.
    bool Reserve(std::size_t bytes);
    // Takes `bytes` whether they fit or not.
    void Force(std::size_t bytes) { used_ += bytes; }
    void Release(std::size_t bytes) { used_ -= bytes; }
    std::size_t Used() const { return used_; }
    // The bytes left within the limit.
    std::size_t Room() const {
        const std::size_t used = used_;
        return used < limit_ ? limit_ - used : 0;
    }
    // Whether `count` things of `bytes` each fit in what is left.
    bool Holds(std::size_t count, std::size_t bytes) const { return count <= Room() / bytes; }
    bool Exceeded() const { return used_ > limit_; }
    std::size_t Limit() const { return limit_; }
    void SetLimit(std::size_t limitBytes) { limit_ = limitBytes; }

  private:
    std::atomic<std::size_t> used_{0};
    std::size_t limit_;
};
