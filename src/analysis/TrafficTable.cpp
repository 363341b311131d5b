#include "analysis/TrafficTable.h"

#include <cstring>

std::uint64_t TTrafficTable::HashOf(std::string_view key) {
    // Eight bytes at a time, each step mixed by a multiply; then the avalanche of a final
    // mix, since the slot is taken from the low bits.
    std::uint64_t hash = 0x9E3779B97F4A7C15ULL ^ key.size();
    std::size_t i = 0;
    for (; i + 8 <= key.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, key.data() + i, 8);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDULL;
        hash ^= hash >> 32;
    }
    if (i < key.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, key.data() + i, key.size() - i);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDULL;
    }
    hash ^= hash >> 33;
    hash *= 0xC4CEB9FE1A85EC53ULL;
    hash ^= hash >> 33;
    return hash == 0 ? 1 : hash;
}

std::size_t TTrafficTable::SlotOf(std::string_view key, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
        const TSlot& slot = slots_[index];
        if (slot.Hash == 0 || (slot.Hash == hash && slot.KeyLength == key.size() &&
                               std::memcmp(KeyOf(slot).data(), key.data(), key.size()) == 0))
            return index;
    }
}

TTraffic& TTrafficTable::Entry(std::string_view key, std::uint64_t hash) {
    if (slots_.empty())
        slots_.resize(64);
    std::size_t index = SlotOf(key, hash);
    if (slots_[index].Hash != 0)
        return slots_[index].Value;
    // Half full at most, so that probe runs stay short.
    if ((used_.size() + 1) * 2 > slots_.size()) {
        Grow();
        index = SlotOf(key, hash);
    }
    TSlot& slot = slots_[index];
    slot.Hash = hash;
    slot.KeyLength = static_cast<std::uint32_t>(key.size());
    if (key.size() <= InlineKeyBytes) {
        std::memcpy(slot.InlineKey, key.data(), key.size());
    } else {
        slot.KeyOffset = keys_.size();
        keys_.insert(keys_.end(), key.begin(), key.end());
    }
    used_.push_back(index);
    return slot.Value;
}

const TTraffic* TTrafficTable::Find(std::string_view key) const {
    if (slots_.empty())
        return nullptr;
    const TSlot& slot = slots_[SlotOf(key, HashOf(key))];
    return slot.Hash == 0 ? nullptr : &slot.Value;
}

void TTrafficTable::Clear() {
    for (const std::size_t index : used_)
        slots_[index] = TSlot{};
    used_.clear();
    keys_.clear();
}

void TTrafficTable::Subtract(const TTrafficTable& other) {
    bool emptied = false;
    other.ForEach([&](std::string_view key, const TTraffic& traffic) {
        emptied = ((*this)[key] -= traffic).Hits == 0 || emptied;
    });
    if (!emptied)
        return;
    TTrafficTable kept;
    ForEach([&](std::string_view key, const TTraffic& traffic) {
        if (traffic.Hits != 0)
            kept[key] = traffic;
    });
    *this = std::move(kept);
}

void TTrafficTable::Grow() {
    std::vector<TSlot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t& index : used_) {
        const TSlot& slot = old[index];
        index = slot.Hash & mask;
        while (slots_[index].Hash != 0)
            index = (index + 1) & mask;
        slots_[index] = slot;
    }
}
