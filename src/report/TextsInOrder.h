#pragma once
// The files of a report made on several threads and written in their order.

#include <cstddef>
#include <functional>
#include <string>

// Makes the texts 0 to count - 1 by `make` on up to `threads` threads, and hands each to
// `take` on the calling thread, in their order, as soon as it and every one before it are
// made: what `take` gets does not depend on `threads`. One thread: the calling one makes
// each text and hands it on; more: up to four of them make the texts, no more than four
// ahead of the one `take` waits for, however many threads are given. An exception of `make` or
// `take` stops the making and comes out once the other threads are done.
void MakeTextsInOrder(std::size_t count, unsigned threads,
                      const std::function<std::string(std::size_t)>& make,
                      const std::function<void(std::size_t, std::string)>& take);
