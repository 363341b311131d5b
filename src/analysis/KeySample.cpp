/*
 * Keeps the distinct key hashes below a threshold in one sorted vector, and estimates the number
 * of keys by scaling their count back up. Adding and merging halve the threshold until at most
 * Kept hashes remain. Saving and loading rely on the sorted order, as only the gaps between hashes
 * are written.
 */
#include "analysis/KeySample.h"

#include "core/BinaryData.h"

#include <algorithm>
#include <cmath>
#include <iterator>

void TKeySample::Add(std::uint64_t hash) {
    if (!Holds(hash))
        return;
    const auto at = std::lower_bound(hashes_.begin(), hashes_.end(), hash);
    if (at != hashes_.end() && *at == hash)
        return;
    hashes_.insert(at, hash);
    // One halving may drop nothing, when every hash lies in the lower half.
    while (hashes_.size() > Kept)
        Halve();
}

void TKeySample::Halve() {
    ++level_;
    // The hashes are sorted, so those past the new threshold form the tail.
    hashes_.erase(std::find_if(hashes_.begin(), hashes_.end(),
                               [&](std::uint64_t hash) { return !Holds(hash); }),
                  hashes_.end());
}

void TKeySample::Merge(const TKeySample& other) {
    // The hashes kept are all held: an empty sample of no higher level changes nothing.
    if (other.hashes_.empty() && other.level_ <= level_)
        return;
    // Both sides need the higher level, or hashes that `other` has dropped would count from this
    // side alone.
    while (level_ < other.level_)
        Halve();
    std::vector<std::uint64_t> merged;
    merged.reserve(hashes_.size() + other.hashes_.size());
    std::set_union(hashes_.begin(), hashes_.end(), other.hashes_.begin(), other.hashes_.end(),
                   std::back_inserter(merged));
    // `other` may come from a lower level, with hashes past this threshold.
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
    // 3000 hashes at level 2 give 12000.
    return static_cast<std::int64_t>(hashes_.size()) << level_;
}

double TKeySample::Error() const {
    return level_ == 0 || hashes_.empty() ? 0.0
                                          : 3.0 / std::sqrt(static_cast<double>(hashes_.size()));
}

void TKeySample::Save(TDataWriter& out) const {
    out.Unsigned(level_);
    out.Unsigned(hashes_.size());
    std::uint64_t previous = 0;
    for (const std::uint64_t hash : hashes_) {
        // Hashes 5, 9, 20 are written as 5, 4, 11.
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
        // A zero step is valid only first, for hash 0; later it means a duplicate. ~hash is the
        // most that can be added without wrapping.
        if ((i != 0 && step == 0) || step > ~hash)
            throw EDataError("a sample of keys is out of order");
        hash += step;
        if (!Holds(hash))
            throw EDataError("a sample of keys holds a key past its threshold");
        hashes_.push_back(hash);
    }
}
