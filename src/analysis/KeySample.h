#pragma once
// A sample of a table's keys, from which the number of distinct keys is estimated.

#include <cstddef>
#include <cstdint>
#include <vector>

class TDataReader;
class TDataWriter;

// The deepest level of a sample read back: 2^32 times fewer keys than there were lie far
// beyond any log, and its scaled figures stay far within their range.
inline constexpr unsigned MaxLoadedLevel = 32;
// The keys whose hash lies below a threshold, halved whenever they grow past a number: the
// number of distinct keys is estimated from them, whatever the order of the keys, and
// samples gathered apart merge into the sample of all their keys.
class TKeySample {
  public:
    static constexpr std::size_t Kept = 4096;
    // Adds the key of SampleHash `hash`.
    void Add(std::uint64_t hash);
    void Merge(const TKeySample& other);
    void Clear();
    std::int64_t Estimate() const;
    // Three standard errors of the estimate, relative to it.
    double Error() const;
    // Writes the sample, and reads one written so in its place; throws EDataError.
    void Save(TDataWriter& out) const;
    void Load(TDataReader& in);

  private:
    bool Holds(std::uint64_t hash) const { return level_ == 0 || (hash >> (64 - level_)) == 0; }
    void Halve();

    std::vector<std::uint64_t> hashes_; // sorted
    unsigned level_ = 0;                // the threshold is 2^(64 - level_)
};
