#pragma once
// A table of values by text key, its memory taken from a budget.

#include "analysis/KeyHash.h"
#include "analysis/MemoryBudget.h"
#include "analysis/SlotMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// Asks for the cache line at `address` to be brought into the cache. A statement of its own:
// GCC 12 drops a __builtin_prefetch inlined into a caller (it did in TTrafficTable::Merge).
inline void PrefetchLine(const void* address) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
#else
    __builtin_prefetch(address);
#endif
}

// A table of values by text key: open addressing over one flat array, keys kept together in
// one block, so that the per-line look-up costs one hash and mostly one cache line.
template <typename TValue> class TKeyTable {
  public:
    TKeyTable() = default;
    // A copy has no budget; a move takes the budget and what was taken from it along.
    TKeyTable(const TKeyTable& other);
    TKeyTable& operator=(const TKeyTable& other);
    TKeyTable(TKeyTable&& other) noexcept;
    TKeyTable& operator=(TKeyTable&& other) noexcept;
    ~TKeyTable() { SetBudget(nullptr); }

    // The entry of `key`, added with a value-initialised value when missing.
    TValue& operator[](std::string_view key) { return Entry(key, HashOf(key)); }
    // The same, with the key's hash already at hand. The table grows whatever its budget.
    TValue& Entry(std::string_view key, std::uint64_t hash);
    // The entry of `key`; none when the key is new and its room does not fit in the budget.
    TValue* TryEntry(std::string_view key, std::uint64_t hash);
    // The memory of the table is taken from `budget` from now on (none: no budget).
    void SetBudget(TMemoryBudget* budget);
    TMemoryBudget* Budget() const { return budget_; }
    static std::uint64_t HashOf(std::string_view key) { return KeyHash(key); }
    static std::uint64_t HashOf(std::string_view key, std::uint64_t seed) {
        return KeyHash(key, seed);
    }
    // Asks for the slot where a look-up of `hash` starts to be brought into the cache.
    void Prefetch(std::uint64_t hash) const {
        if (!slots_.empty())
            PrefetchLine(slots_.data() + (hash & (slots_.size() - 1)));
    }
    const TValue* Find(std::string_view key) const;
    std::size_t size() const { return used_.size(); }
    bool empty() const { return used_.empty(); }
    // Empties the table and keeps its memory for the next use.
    void Clear();
    // Empties the table and gives its memory back.
    void Free();
    // Room for `count` entries in an empty table, so that filling it never grows it (no slots
    // for none). False, and no room made, when the table's budget has no room for them.
    bool Reserve(std::size_t count);
    // The slots that `count` entries added one by one grow an empty table to, made at once:
    // the table ends as it would have, without the steps between. Its index and keys still
    // grow as the entries come.
    void SizeSlotsFor(std::size_t count);
    // What the growth of the table depends on.
    struct TGrowthState {
        std::size_t Entries = 0;
        std::size_t Slots = 0;
        std::size_t KeyBytes = 0;
        std::size_t KeyCapacity = 0;
        std::size_t IndexCapacity = 0;
    };
    TGrowthState GrowthState() const {
        return {used_.size(), slots_.size(), keys_.size(), keys_.capacity(), used_.capacity()};
    }
    // The most a table in `state` can take from its budget while `entries` keys are added,
    // whose bytes past InlineKeyBytes come to `keyBytes`.
    static std::size_t GrowthBound(const TGrowthState& state, std::size_t entries,
                                   std::size_t keyBytes);
    // The bytes of `key` that the table keeps apart from its slots.
    static std::size_t OutOfSlotBytes(std::string_view key) {
        return key.size() > InlineKeyBytes ? key.size() : 0;
    }

    template <typename Visit> void ForEach(Visit&& visit) const {
        for (const std::size_t index : used_)
            visit(KeyOf(slots_[index]), slots_[index].Value);
    }
    // Goes through the entries as ForEach does, telling each its hash as well, and asks into
    // the cache the slots of entries a few places on, and of `into` where entries nearer on
    // will be looked up: adding the entries of a table no longer in the cache to a large
    // table then seldom waits on memory.
    template <typename TOther, typename Visit>
    void ForEachAhead(const TKeyTable<TOther>& into, Visit&& visit) const {
        constexpr std::size_t ahead = 64;
        const std::size_t count = used_.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (i + 2 * ahead < count)
                PrefetchLine(&slots_[used_[i + 2 * ahead]]);
            if (i + ahead < count)
                into.Prefetch(slots_[used_[i + ahead]].Hash);
            const TSlot& slot = slots_[used_[i]];
            visit(KeyOf(slot), slot.Hash, slot.Value);
        }
    }
    template <typename Visit> void ForEachValue(Visit&& visit) {
        for (const std::size_t index : used_)
            visit(slots_[index].Value);
    }
    // Goes through the values in the order of the slots, not of the entries: a full table is
    // then read front to back instead of all over.
    template <typename Visit> void ForEachValueBySlot(Visit&& visit) const {
        for (const TSlot& slot : slots_)
            if (slot.Hash != 0)
                visit(slot.Value);
    }
    // Keeps the entries for which `keep(value)` holds, as `keep` leaves their values and in
    // their order; the table keeps its memory.
    template <typename Keep> void KeepIf(Keep&& keep);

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
    // The slots of a table of `count` entries: half of them filled at most.
    static std::size_t SlotsFor(std::size_t count);
    // Empties every slot.
    void EmptySlots();
    // Doubles the slots where they lie: the array grows by remapping where it can, so that
    // only the added half is fresh memory, and the entries move within it.
    void Grow();
    // Adds `key` at the empty slot `index` found for it.
    TValue& Insert(std::size_t index, std::string_view key, std::uint64_t hash);
    // The bytes the table holds, and those an insertion of a key of `keyLength` bytes adds.
    std::size_t Footprint() const;
    std::size_t GrowthFor(std::size_t keyLength) const;
    // Brings what is taken from the budget to the footprint.
    void Account();

    TPlainArray<TSlot> slots_;
    // The filled slots, so that going through or emptying a sparse table costs its entries,
    // not its capacity.
    std::vector<std::size_t, TSlotAllocator<std::size_t>> used_;
    // The keys longer than InlineKeyBytes, in the order of their entries in used_.
    TPlainArray<char> keys_;
    TMemoryBudget* budget_ = nullptr;
    std::size_t reserved_ = 0; // taken from budget_
};

template <typename TValue> template <typename Keep> void TKeyTable<TValue>::KeepIf(Keep&& keep) {
    std::vector<TSlot, TSlotAllocator<TSlot>> kept;
    std::size_t keyBytes = 0;
    for (const std::size_t index : used_) {
        TSlot& slot = slots_[index];
        if (!keep(slot.Value))
            continue;
        // The keys lie in the order of the entries, so a kept one moves towards the front.
        if (slot.KeyLength > InlineKeyBytes) {
            std::memmove(keys_.data() + keyBytes, keys_.data() + slot.KeyOffset, slot.KeyLength);
            slot.KeyOffset = keyBytes;
            keyBytes += slot.KeyLength;
        }
        kept.push_back(slot);
    }
    EmptySlots();
    used_.clear();
    keys_.Truncate(keyBytes);
    const std::size_t mask = slots_.size() - 1;
    for (const TSlot& slot : kept) {
        std::size_t index = slot.Hash & mask;
        while (slots_[index].Hash != 0)
            index = (index + 1) & mask;
        slots_[index] = slot;
        used_.push_back(index);
    }
}
