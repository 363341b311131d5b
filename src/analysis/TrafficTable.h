#pragma once
// Tables by text key (host, path, agent, ...) and the traffic they count.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct TTraffic {
    std::int64_t Hits = 0;
    std::int64_t PageViews = 0;
    std::int64_t Bytes = 0;

    TTraffic& operator+=(const TTraffic& other) {
        Hits += other.Hits;
        PageViews += other.PageViews;
        Bytes += other.Bytes;
        return *this;
    }
    TTraffic& operator-=(const TTraffic& other) {
        Hits -= other.Hits;
        PageViews -= other.PageViews;
        Bytes -= other.Bytes;
        return *this;
    }
};

// Memory for the slots of a table. A large block is asked to be backed by large pages where
// the system has them: look-ups spread over megabytes then miss far fewer address
// translations, and the block is mapped in a few steps instead of thousands.
void* AllocateSlots(std::size_t bytes, std::size_t alignment);
void FreeSlots(void* block, std::size_t bytes, std::size_t alignment);
template <typename T> struct TSlotAllocator {
    using value_type = T;
    TSlotAllocator() = default;
    template <typename U> TSlotAllocator(const TSlotAllocator<U>&) {} // NOLINT
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateSlots(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, std::size_t n) { FreeSlots(p, n * sizeof(T), alignof(T)); }
    friend bool operator==(const TSlotAllocator&, const TSlotAllocator&) { return true; }
};

// Seeded per process: the same key hashes alike in every table of a run, and differently in
// the next run.
std::uint64_t KeyHash(std::string_view key);
std::uint64_t KeyHash(std::string_view key, std::uint64_t seed);

// A table of values by text key: open addressing over one flat array, keys kept together in
// one block, so that the per-line look-up costs one hash and mostly one cache line.
template <typename TValue> class TKeyTable {
  public:
    // The entry of `key`, added with a value-initialised value when missing.
    TValue& operator[](std::string_view key) { return Entry(key, HashOf(key)); }
    // The same, with the key's hash already at hand.
    TValue& Entry(std::string_view key, std::uint64_t hash);
    static std::uint64_t HashOf(std::string_view key) { return KeyHash(key); }
    static std::uint64_t HashOf(std::string_view key, std::uint64_t seed) {
        return KeyHash(key, seed);
    }
    // Asks for the slot where a look-up of `hash` starts to be brought into the cache.
    void Prefetch(std::uint64_t hash) const;
    const TValue* Find(std::string_view key) const;
    std::size_t size() const { return used_.size(); }
    bool empty() const { return used_.empty(); }
    // Empties the table and keeps its memory for the next use.
    void Clear();

    template <typename Visit> void ForEach(Visit&& visit) const {
        for (const std::size_t index : used_)
            visit(KeyOf(slots_[index]), slots_[index].Value);
    }
    template <typename Visit> void ForEachValue(Visit&& visit) {
        for (const std::size_t index : used_)
            visit(slots_[index].Value);
    }

  private:
    // One cache line a slot. Short keys (hosts, statuses, most paths) live in the slot
    // itself, so that finding them touches nothing else; longer ones live in `keys_`.
    static constexpr std::size_t InlineKeyBytes = 64 - 20 - sizeof(TValue);
    static_assert(sizeof(TValue) <= 28 && alignof(TValue) <= 8);
    struct alignas(64) TSlot {
        std::uint64_t Hash = 0;      // 0: empty
        std::uint64_t KeyOffset = 0; // in keys_, for keys longer than InlineKeyBytes
        TValue Value{};
        std::uint32_t KeyLength = 0; // a key is part of one line, so well below 4 GB
        char InlineKey[InlineKeyBytes] = {};
    };

    std::string_view KeyOf(const TSlot& slot) const {
        return {slot.KeyLength <= InlineKeyBytes ? slot.InlineKey : keys_.data() + slot.KeyOffset,
                slot.KeyLength};
    }
    std::size_t SlotOf(std::string_view key, std::uint64_t hash) const;
    void Grow();

    std::vector<TSlot, TSlotAllocator<TSlot>> slots_;
    // The filled slots, so that going through or emptying a sparse table costs its entries,
    // not its capacity.
    std::vector<std::size_t> used_;
    std::vector<char> keys_;
};

// Traffic by host, path, agent, ...: counts are kept for every key, so top entries are exact.
using TTrafficTable = TKeyTable<TTraffic>;

// Takes back out of `table` the traffic of `other`, whose lines were all counted there too;
// an entry left with no hits goes.
void SubtractTraffic(TTrafficTable& table, const TTrafficTable& other);
