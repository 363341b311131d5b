#include "analysis/TrafficTable.h"

#include "analysis/VisitTable.h"
#include "core/BinaryData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <new>
#include <random>
#include <string>
#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

namespace {

// The 128-bit product of a and b, its two halves folded into one.
inline std::uint64_t Fold(std::uint64_t a, std::uint64_t b) {
#if defined(_MSC_VER) && !defined(__clang__)
    std::uint64_t high;
    const std::uint64_t low = _umul128(a, b, &high);
    return low ^ high;
#else
    __extension__ using TUint128 = unsigned __int128;
    const TUint128 product = static_cast<TUint128>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
#endif
}

inline std::uint64_t Load64(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

inline std::uint64_t Load32(const char* p) {
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}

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

// Drawn once a process from the system's random source: which keys share a slot differs from
// run to run, so nobody who writes into a log can prepare keys that pile up in one place.
std::uint64_t DrawHashSeed() {
    std::random_device source;
    return static_cast<std::uint64_t>(source()) << 32 ^ source();
}

const std::uint64_t ProcessHashSeed = DrawHashSeed();

// From this size on, a slot array is asked to be backed by large pages.
constexpr std::size_t LargePageBytes = std::size_t{2} << 20;

} // namespace

void* AllocateSlots(std::size_t bytes, std::size_t alignment) {
#if defined(__linux__)
    if (bytes >= LargePageBytes) {
        // Mapped with a large page's worth to spare, then cut to a large page's alignment,
        // so that the whole array can be backed by large pages.
        const std::size_t mapped = bytes + LargePageBytes;
        void* const block =
            ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(block);
        const std::uintptr_t aligned = (start + LargePageBytes - 1) & ~(LargePageBytes - 1);
        if (aligned != start)
            ::munmap(block, aligned - start);
        if (const std::size_t tail = start + mapped - (aligned + bytes); tail != 0)
            ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
        ::madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
        return reinterpret_cast<void*>(aligned);
    }
#endif
    return ::operator new (bytes, std::align_val_t{alignment});
}

void FreeSlots(void* block, std::size_t bytes, std::size_t alignment) {
#if defined(__linux__)
    if (bytes >= LargePageBytes) {
        ::munmap(block, bytes);
        return;
    }
#endif
    ::operator delete (block, std::align_val_t{alignment});
}

void* ResizeSlots(void* block, std::size_t bytes, std::size_t newBytes, std::size_t alignment) {
#if defined(__linux__)
    if (bytes >= LargePageBytes && newBytes >= LargePageBytes) {
        // Remapped: the pages move without a copy, and the old and the new block are never
        // both in memory.
        void* const moved = ::mremap(block, bytes, newBytes, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED)
            throw std::bad_alloc();
        ::madvise(moved, newBytes, MADV_HUGEPAGE);
        return moved;
    }
#endif
    void* const moved = AllocateSlots(newBytes, alignment);
    std::memcpy(moved, block, std::min(bytes, newBytes));
    FreeSlots(block, bytes, alignment);
    return moved;
}

std::uint64_t KeyHash(std::string_view key) {
    return KeyHash(key, ProcessHashSeed);
}

std::uint64_t KeyHash(std::string_view key, std::uint64_t seed) {
    // Sixteen bytes a step, folded by one wide multiply; the last one to sixteen bytes are
    // read as two words that may overlap. Every byte counts, and the low bits, which pick
    // the slot, depend on all of them and on the seed.
    constexpr std::uint64_t k0 = 0xA0761D6478BD642FULL;
    constexpr std::uint64_t k1 = 0xE7037ED1A0B428DBULL;
    const char* p = key.data();
    std::size_t n = key.size();
    std::uint64_t state = k0 ^ key.size() ^ seed;
    for (; n > 16; p += 16, n -= 16)
        state = Fold(Load64(p) ^ k1, Load64(p + 8) ^ state);
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (n >= 8) {
        a = Load64(p);
        b = Load64(p + n - 8);
    } else if (n >= 4) {
        a = Load32(p);
        b = Load32(p + n - 4);
    } else if (n > 0) {
        a = static_cast<unsigned char>(p[0]) << 16 | static_cast<unsigned char>(p[n / 2]) << 8 |
            static_cast<unsigned char>(p[n - 1]);
    }
    const std::uint64_t hash = Fold(a ^ k1 ^ n, Fold(b ^ k0, state ^ k1));
    return hash == 0 ? 1 : hash;
}

template <typename TValue>
std::size_t TKeyTable<TValue>::SlotOf(std::string_view key, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
        const TSlot& slot = slots_[index];
        if (slot.Hash == 0 || (slot.Hash == hash && slot.KeyLength == key.size() &&
                               SameBytes(KeyOf(slot).data(), key.data(), key.size())))
            return index;
    }
}

bool TMemoryBudget::Reserve(std::size_t bytes) {
    std::size_t used = used_.load(std::memory_order_relaxed);
    do {
        if (used + bytes > limit_)
            return false;
    } while (!used_.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
    return true;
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
        slots_.resize(64);
    const std::size_t index = SlotOf(key, hash);
    if (slots_[index].Hash != 0)
        return slots_[index].Value;
    return Insert(index, key, hash);
}

template <typename TValue>
TValue* TKeyTable<TValue>::TryEntry(std::string_view key, std::uint64_t hash) {
    if (!slots_.empty()) {
        const std::size_t index = SlotOf(key, hash);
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
    if (slots_.empty())
        slots_.resize(64);
    return &Insert(SlotOf(key, hash), key, hash);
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

void TKeySample::Add(std::uint64_t hash) {
    if (!Holds(hash))
        return;
    const auto at = std::lower_bound(hashes_.begin(), hashes_.end(), hash);
    if (at != hashes_.end() && *at == hash)
        return;
    hashes_.insert(at, hash);
    while (hashes_.size() > Kept)
        Halve();
}

void TKeySample::Halve() {
    ++level_;
    hashes_.erase(std::find_if(hashes_.begin(), hashes_.end(),
                               [&](std::uint64_t hash) { return !Holds(hash); }),
                  hashes_.end());
}

void TKeySample::Merge(const TKeySample& other) {
    while (level_ < other.level_)
        Halve();
    std::vector<std::uint64_t> merged;
    merged.reserve(hashes_.size() + other.hashes_.size());
    std::set_union(hashes_.begin(), hashes_.end(), other.hashes_.begin(), other.hashes_.end(),
                   std::back_inserter(merged));
    merged.erase(std::remove_if(merged.begin(), merged.end(),
                                [&](std::uint64_t hash) { return !Holds(hash); }),
                 merged.end());
    hashes_.swap(merged);
    while (hashes_.size() > Kept)
        Halve();
}

void TKeySample::Clear() {
    hashes_.clear();
    level_ = 0;
}

std::int64_t TKeySample::Estimate() const {
    return static_cast<std::int64_t>(hashes_.size()) << level_;
}

double TKeySample::Error() const {
    return level_ == 0 || hashes_.empty() ? 0.0
                                          : 3.0 / std::sqrt(static_cast<double>(hashes_.size()));
}

void TTrafficTable::Add(std::string_view key, std::uint64_t hash, const TTraffic& traffic) {
    const std::int64_t bytesPerHit = traffic.Hits == 1 ? traffic.Bytes
                                     : traffic.Hits == 0
                                         ? 0
                                         : (traffic.Bytes + traffic.Hits - 1) / traffic.Hits;
    largestBytes_ = std::max(largestBytes_, bytesPerHit);
    TTraffic* entry = TryEntry(key, hash);
    while (entry == nullptr) {
        if (!estimated_)
            BecomeEstimate();
        Thin();
        entry = TryEntry(key, hash);
        if (entry == nullptr && empty())
            entry = &TKeyTable::Entry(key, hash); // no room at all: one entry regardless
    }
    if (estimated_)
        sample_.Add(SampleHash(key));
    *entry += traffic;
    addedHits_ += traffic.Hits;
}

void TTrafficTable::MarkEstimate(std::int64_t hitsError, std::int64_t largestBytes) {
    if (!estimated_)
        BecomeEstimate();
    hitsError_ = hitsError;
    largestBytes_ = largestBytes;
}

void TTrafficTable::BecomeEstimate() {
    estimated_ = true;
    ForEach([&](std::string_view key, const TTraffic&) { sample_.Add(SampleHash(key)); });
}

std::int64_t TTrafficTable::MiddleHits() const {
    // Most entries have few hits: those are counted by their number, and only the others
    // are put in order, when the middle lies among them.
    constexpr std::int64_t counted = 64;
    std::array<std::size_t, counted + 1> entriesWith{};
    std::vector<std::int64_t> more;
    ForEachValueBySlot([&](const TTraffic& traffic) {
        if (traffic.Hits <= counted)
            ++entriesWith[static_cast<std::size_t>(traffic.Hits)];
        else
            more.push_back(traffic.Hits);
    });
    // The middle of the order, largest first, counted from the smallest.
    std::size_t at = size() - 1 - size() / 2;
    for (std::int64_t hits = 0; hits <= counted; ++hits) {
        if (at < entriesWith[static_cast<std::size_t>(hits)])
            return hits;
        at -= entriesWith[static_cast<std::size_t>(hits)];
    }
    std::nth_element(more.begin(), more.begin() + static_cast<std::ptrdiff_t>(at), more.end());
    return more[at];
}

void TTrafficTable::Thin() {
    if (empty())
        return;
    const std::int64_t cut = std::max<std::int64_t>(MiddleHits(), 1);
    hitsError_ += cut;
    KeepIf([cut](TTraffic& traffic) {
        if (traffic.Hits <= cut)
            return false;
        traffic.Hits -= cut;
        return true;
    });
}

void TTrafficTable::Merge(const TTrafficTable& other) {
    const std::int64_t added = addedHits_ + other.addedHits_;
    TakeBounds(other);
    other.ForEachAhead(*this, [&](std::string_view key, std::uint64_t hash,
                                  const TTraffic& traffic) { Add(key, hash, traffic); });
    addedHits_ = added;
}

void TTrafficTable::TakeBounds(const TTrafficTable& other) {
    if (other.estimated_ && !estimated_)
        BecomeEstimate();
    if (estimated_)
        sample_.Merge(other.sample_);
    hitsError_ += other.hitsError_;
    largestBytes_ = std::max(largestBytes_, other.largestBytes_);
}

void TTrafficTable::Absorb(TTrafficTable&& other) {
    if (empty() && !estimated_ && addedHits_ == 0) {
        TMemoryBudget* budget = Budget();
        *this = std::move(other);
        SetBudget(budget);
        return;
    }
    std::vector<char, TSlotAllocator<char>> keys;
    std::vector<std::pair<std::size_t, TTraffic>, TSlotAllocator<std::pair<std::size_t, TTraffic>>>
        entries;
    entries.reserve(other.size());
    other.ForEach([&](std::string_view key, const TTraffic& traffic) {
        entries.emplace_back(key.size(), traffic);
        keys.insert(keys.end(), key.begin(), key.end());
    });
    TakeBounds(other);
    const std::int64_t added = addedHits_ + other.addedHits_;
    other.Free();
    other.Clear();
    std::size_t offset = 0;
    for (const auto& [length, traffic] : entries) {
        Add(std::string_view(keys.data() + offset, length), traffic);
        offset += length;
    }
    addedHits_ = added;
}

void TTrafficTable::Clear() {
    TKeyTable::Clear();
    estimated_ = false;
    hitsError_ = 0;
    largestBytes_ = 0;
    addedHits_ = 0;
    sample_.Clear();
}

void TKeySample::Save(TDataWriter& out) const {
    out.Unsigned(level_);
    out.Unsigned(hashes_.size());
    std::uint64_t previous = 0;
    for (const std::uint64_t hash : hashes_) {
        out.Unsigned(hash - previous);
        previous = hash;
    }
}

void TKeySample::Load(TDataReader& in) {
    level_ = static_cast<unsigned>(in.UpTo(MaxLoadedLevel));
    const std::size_t count = in.Count();
    if (count > Kept)
        throw EDataError("a sample of keys holds too many");
    hashes_.clear();
    hashes_.reserve(count);
    std::uint64_t hash = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t step = in.Unsigned();
        if ((i != 0 && step == 0) || step > ~hash)
            throw EDataError("a sample of keys is out of order");
        hash += step;
        if (!Holds(hash))
            throw EDataError("a sample of keys holds a key past its threshold");
        hashes_.push_back(hash);
    }
}

void TTrafficTable::Save(TDataWriter& out) const {
    out.Unsigned(estimated_ ? 1 : 0);
    out.Unsigned(static_cast<std::uint64_t>(hitsError_));
    out.Unsigned(static_cast<std::uint64_t>(largestBytes_));
    out.Unsigned(static_cast<std::uint64_t>(addedHits_));
    if (estimated_)
        sample_.Save(out);
    // In the order of the keys, each written as the bytes it shares with the one before and
    // the rest: paths and agents share long beginnings.
    std::vector<std::pair<std::string_view, TTraffic>> entries;
    entries.reserve(size());
    ForEach(
        [&](std::string_view key, const TTraffic& traffic) { entries.emplace_back(key, traffic); });
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    out.Unsigned(entries.size());
    std::string_view previous;
    for (const auto& [key, traffic] : entries) {
        const std::size_t shared = static_cast<std::size_t>(
            std::mismatch(key.begin(), key.end(), previous.begin(), previous.end()).first -
            key.begin());
        out.Unsigned(shared);
        out.Text(key.substr(shared));
        out.Unsigned(static_cast<std::uint64_t>(traffic.Hits));
        out.Unsigned(static_cast<std::uint64_t>(traffic.PageViews));
        out.Unsigned(static_cast<std::uint64_t>(traffic.Bytes));
        previous = key;
    }
}

void TTrafficTable::Load(TDataReader& in) {
    constexpr std::uint64_t most = MaxLoadedCount;
    Clear();
    estimated_ = in.UpTo(1) == 1;
    hitsError_ = static_cast<std::int64_t>(in.UpTo(std::uint64_t{1} << 40));
    // The bytes field of one line holds at most 2^31 - 1.
    largestBytes_ = static_cast<std::int64_t>(in.UpTo(std::numeric_limits<std::int32_t>::max()));
    addedHits_ = static_cast<std::int64_t>(in.UpTo(most));
    if (estimated_)
        sample_.Load(in);
    const std::size_t count = in.Count(5);
    Reserve(count);
    std::string key;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t shared = in.UpTo(key.size());
        key.resize(shared);
        key.append(in.Text());
        if (key.size() > WrittenKeyBytes + HeldKeyTail)
            throw EDataError("a key is too long");
        const std::size_t entries = size();
        TTraffic& traffic = TKeyTable::operator[](key);
        if (size() == entries)
            throw EDataError("a key of a table comes twice");
        traffic.Hits = static_cast<std::int64_t>(in.UpTo(most));
        traffic.PageViews = static_cast<std::int64_t>(in.UpTo(most));
        traffic.Bytes = static_cast<std::int64_t>(in.UpTo(most));
    }
}

std::int64_t TTrafficTable::Distinct() const {
    const auto kept = static_cast<std::int64_t>(size());
    return estimated_ ? std::max(std::min(sample_.Estimate(), addedHits_), kept) : kept;
}

double TTrafficTable::DistinctError() const {
    return estimated_ ? sample_.Error() : 0.0;
}

template <typename TValue> void TKeyTable<TValue>::Reserve(std::size_t count) {
    std::size_t slots = 64;
    while (slots < 2 * count)
        slots *= 2;
    if (!empty() || slots <= slots_.size())
        return;
    decltype(slots_)(slots).swap(slots_);
    used_.reserve(count);
    Account();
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
    decltype(slots_) old(slots_.size() * 2);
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

template class TKeyTable<TTraffic>;
template class TKeyTable<THostVisits>;
