#pragma once
// The members of TKeyTable defined apart from its declaration: included by the one file that
// instantiates the table for each value type (TrafficTable.cpp, VisitTable.cpp).

#include "analysis/KeyTable.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace key_table_detail {

// Whether the `n` bytes at `a` and `b` are the same; a key is short, so word by word
// without a call.
inline bool SameBytes(const char* a, const char* b, std::size_t n) {
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8)
            if (Load64(a + i) != Load64(b + i))
                return false;
        return Load64(a + n - 8) == Load64(b + n - 8);
    }
    if (n >= 4)
        return Load32(a) == Load32(b) && Load32(a + n - 4) == Load32(b + n - 4);
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

} // namespace key_table_detail

template <typename TValue>
std::size_t TKeyTable<TValue>::SlotOf(std::string_view key, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
        const TSlot& slot = slots_[index];
        if (slot.Hash == 0 ||
            (slot.Hash == hash && slot.KeyLength == key.size() &&
             key_table_detail::SameBytes(KeyOf(slot).data(), key.data(), key.size())))
            return index;
    }
}

template <typename TValue>
TKeyTable<TValue>::TKeyTable(const TKeyTable& other)
    : slots_(other.slots_), used_(other.used_), keys_(other.keys_) {}

template <typename TValue> TKeyTable<TValue>& TKeyTable<TValue>::operator=(const TKeyTable& other) {
    if (this != &other) {
        slots_ = other.slots_;
        used_ = other.used_;
        keys_ = other.keys_;
        Account();
    }
    return *this;
}

template <typename TValue>
TKeyTable<TValue>::TKeyTable(TKeyTable&& other) noexcept
    : slots_(std::move(other.slots_)), used_(std::move(other.used_)), keys_(std::move(other.keys_)),
      budget_(other.budget_), reserved_(other.reserved_) {
    other.budget_ = nullptr;
    other.reserved_ = 0;
}

template <typename TValue>
TKeyTable<TValue>& TKeyTable<TValue>::operator=(TKeyTable&& other) noexcept {
    if (this != &other) {
        SetBudget(nullptr);
        slots_ = std::move(other.slots_);
        used_ = std::move(other.used_);
        keys_ = std::move(other.keys_);
        budget_ = other.budget_;
        reserved_ = other.reserved_;
        other.budget_ = nullptr;
        other.reserved_ = 0;
    }
    return *this;
}

template <typename TValue> std::size_t TKeyTable<TValue>::Footprint() const {
    return slots_.size() * sizeof(TSlot) + keys_.capacity() +
           used_.capacity() * sizeof(std::size_t);
}

template <typename TValue> std::size_t TKeyTable<TValue>::GrowthFor(std::size_t keyLength) const {
    std::size_t growth = 0;
    if (slots_.empty())
        growth += 64 * sizeof(TSlot);
    else if ((used_.size() + 1) * 2 > slots_.size())
        growth += slots_.size() * sizeof(TSlot);
    if (keyLength > InlineKeyBytes)
        growth += keys_.CapacityFor(keys_.size() + keyLength) - keys_.capacity();
    if (used_.size() == used_.capacity())
        growth += std::max<std::size_t>(used_.capacity(), 1) * sizeof(std::size_t);
    return growth;
}

template <typename TValue> void TKeyTable<TValue>::Account() {
    if (budget_ == nullptr)
        return;
    const std::size_t footprint = Footprint();
    if (footprint > reserved_)
        budget_->Force(footprint - reserved_);
    else
        budget_->Release(reserved_ - footprint);
    reserved_ = footprint;
}

template <typename TValue> void TKeyTable<TValue>::SetBudget(TMemoryBudget* budget) {
    if (budget_ != nullptr)
        budget_->Release(reserved_);
    reserved_ = 0;
    budget_ = budget;
    Account();
}

template <typename TValue>
TValue& TKeyTable<TValue>::Insert(std::size_t index, std::string_view key, std::uint64_t hash) {
    // Half full at most, so that probe runs stay short.
    if ((used_.size() + 1) * 2 > slots_.size()) {
        Grow();
        index = SlotOf(key, hash);
    }
    TSlot& slot = slots_[index];
    slot.Hash = hash;
    slot.Value = TValue{}; // an empty slot may be zero bytes
    slot.KeyLength = static_cast<std::uint32_t>(key.size());
    if (key.size() <= InlineKeyBytes) {
        // An empty key may have no bytes at all behind it.
        std::copy(key.begin(), key.end(), slot.InlineKey);
    } else {
        slot.KeyOffset = keys_.size();
        keys_.Append(key.data(), key.size());
    }
    used_.push_back(index);
    if (budget_ != nullptr && Footprint() != reserved_)
        Account();
    return slot.Value;
}

template <typename TValue>
TValue& TKeyTable<TValue>::Entry(std::string_view key, std::uint64_t hash) {
    if (slots_.empty())
        slots_.ResizeZeroed(64);
    const std::size_t index = SlotOf(key, hash);
    if (slots_[index].Hash != 0)
        return slots_[index].Value;
    return Insert(index, key, hash);
}

template <typename TValue>
TValue* TKeyTable<TValue>::TryEntry(std::string_view key, std::uint64_t hash) {
    // The empty slot a look-up ends at is where the key goes: making room in the budget
    // leaves the slots as they are.
    std::size_t index = 0;
    if (!slots_.empty()) {
        index = SlotOf(key, hash);
        if (slots_[index].Hash != 0)
            return &slots_[index].Value;
    }
    if (budget_ != nullptr) {
        const std::size_t growth = GrowthFor(key.size());
        if (growth != 0) {
            if (!budget_->Reserve(growth))
                return nullptr;
            reserved_ += growth;
        }
    }
    if (slots_.empty()) {
        slots_.ResizeZeroed(64);
        index = SlotOf(key, hash);
    }
    return &Insert(index, key, hash);
}

template <typename TValue> const TValue* TKeyTable<TValue>::Find(std::string_view key) const {
    if (slots_.empty())
        return nullptr;
    const TSlot& slot = slots_[SlotOf(key, HashOf(key))];
    return slot.Hash == 0 ? nullptr : &slot.Value;
}

template <typename TValue> void TKeyTable<TValue>::Free() {
    decltype(slots_)().swap(slots_);
    decltype(used_)().swap(used_);
    decltype(keys_)().swap(keys_);
    Account();
}

template <typename TValue> void TKeyTable<TValue>::EmptySlots() {
    // Slots past the caches are cleared in order when a quarter or more are filled; within
    // them, each filled one is cleared where it lies.
    constexpr std::size_t cached = std::size_t{1} << 20;
    if (slots_.size() * sizeof(TSlot) > cached && used_.size() * 4 >= slots_.size())
        std::fill(slots_.begin(), slots_.end(), TSlot{});
    else
        for (const std::size_t index : used_)
            slots_[index] = TSlot{};
}

template <typename TValue> void TKeyTable<TValue>::Clear() {
    EmptySlots();
    used_.clear();
    keys_.clear();
}

template <typename TValue> std::size_t TKeyTable<TValue>::SlotsFor(std::size_t count) {
    std::size_t slots = 64;
    while (slots < 2 * count)
        slots *= 2;
    return slots;
}

template <typename TValue> void TKeyTable<TValue>::SizeSlotsFor(std::size_t count) {
    if (!empty() || !slots_.empty())
        return;
    slots_.ResizeZeroed(SlotsFor(count));
    Account();
}

template <typename TValue> bool TKeyTable<TValue>::Reserve(std::size_t count) {
    const std::size_t room =
        budget_ != nullptr ? budget_->Room() + reserved_ : std::numeric_limits<std::size_t>::max();
    if (count > room / (2 * sizeof(TSlot) + sizeof(std::size_t)))
        return false;
    const std::size_t slots = SlotsFor(count);
    // No entries take no room: a table read empty stays without slots until it is added to.
    if (count == 0 || !empty() || slots <= slots_.size())
        return true;
    if (slots * sizeof(TSlot) + count * sizeof(std::size_t) > room)
        return false;
    decltype(slots_)().swap(slots_);
    slots_.ResizeZeroed(slots);
    used_.reserve(count);
    Account();
    return true;
}

template <typename TValue>
std::size_t TKeyTable<TValue>::GrowthBound(const TGrowthState& state, std::size_t entries,
                                           std::size_t keyBytes) {
    const std::size_t count = state.Entries + entries;
    std::size_t slots = std::max<std::size_t>(state.Slots, 64);
    while (count * 2 > slots)
        slots *= 2;
    std::size_t growth = (slots - state.Slots) * sizeof(TSlot);
    // Each time the key block grows, it grows to what it needs or by a quarter and 1024
    // bytes, whichever is more: never past a quarter and 1024 bytes more than it needs.
    if (const std::size_t needed = state.KeyBytes + keyBytes; needed > state.KeyCapacity)
        growth += needed + needed / 4 + 1024 - state.KeyCapacity;
    for (std::size_t capacity = state.IndexCapacity; count > capacity;) {
        const std::size_t next = capacity + std::max<std::size_t>(capacity, 1);
        growth += (next - capacity) * sizeof(std::size_t);
        capacity = next;
    }
    return growth;
}

template <typename TValue> void TKeyTable<TValue>::Grow() {
    const std::size_t old = slots_.size();
    slots_.ResizeZeroed(2 * old);
    const std::size_t mask = slots_.size() - 1;
    // Each slot tells its entry's place in used_ while it moves, and used_ keeps the offset
    // of its key meanwhile.
    for (std::size_t entry = 0; entry < used_.size(); ++entry)
        used_[entry] = std::exchange(slots_[used_[entry]].KeyOffset, entry);
    const auto place = [&](std::size_t index, const TSlot& slot) {
        slots_[index] = slot;
        const std::size_t entry = slot.KeyOffset;
        slots_[index].KeyOffset = used_[entry];
        used_[entry] = index;
    };
    // The old slots are taken out one by one, each put back where a look-up finds it, from
    // one past an empty slot on: an entry's run of filled slots then never spans one not yet
    // taken out, so that taking that one out leaves no gap in it. An entry whose look-up
    // would cross such a slot (one that wraps past the end) is put back once all are.
    std::size_t empty = 0;
    while (slots_[empty].Hash != 0)
        ++empty;
    std::vector<TSlot> later;
    for (std::size_t step = 1; step < old; ++step) {
        const std::size_t at = (empty + step) & (old - 1);
        if (slots_[at].Hash == 0)
            continue;
        const TSlot slot = std::exchange(slots_[at], TSlot{});
        for (std::size_t index = slot.Hash & mask;; index = (index + 1) & mask) {
            if (index < old && ((index - empty) & (old - 1)) > step) {
                later.push_back(slot);
                break;
            }
            if (slots_[index].Hash == 0) {
                place(index, slot);
                break;
            }
        }
    }
    for (const TSlot& slot : later) {
        std::size_t index = slot.Hash & mask;
        while (slots_[index].Hash != 0)
            index = (index + 1) & mask;
        place(index, slot);
    }
}
