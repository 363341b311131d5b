/*
 * Takes bytes from the shared budget by compare-and-swap, testing the limit again whenever another
 * thread changed the total.
 */
#include "analysis/MemoryBudget.h"

bool TMemoryBudget::Reserve(std::size_t bytes) {
    std::size_t used = used_.load(std::memory_order_relaxed);
    do {
        if (used + bytes > limit_)
            return false;
    } while (!used_.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
    return true;
}
