#pragma once
// The memory of the tables: blocks that large pages may back, and arrays of plain values that
// grow by being remapped.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

// Memory for the slots of a table. A large block is asked to be backed by large pages where
// the system has them: look-ups spread over megabytes then miss far fewer address
// translations, and the block is mapped in a few steps instead of thousands.
void* AllocateSlots(std::size_t bytes, std::size_t alignment);
void FreeSlots(void* block, std::size_t bytes, std::size_t alignment);
// The block moved to `newBytes`, its first bytes kept; a large block is remapped, not copied.
void* ResizeSlots(void* block, std::size_t bytes, std::size_t newBytes, std::size_t alignment);
// Whether a block of `bytes` from AllocateSlots or ResizeSlots comes with zero bytes past
// those it kept: fresh pages of the system, which it cleared.
bool SlotsComeZeroed(std::size_t bytes);
template <typename T> struct TSlotAllocator {
    using value_type = T;
    TSlotAllocator() = default;
    template <typename U> TSlotAllocator(const TSlotAllocator<U>&) {} // NOLINT
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateSlots(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, std::size_t n) { FreeSlots(p, n * sizeof(T), alignof(T)); }
    friend bool operator==(const TSlotAllocator&, const TSlotAllocator&) { return true; }
};

// An array of plain values whose memory is the tables' (AllocateSlots): a large block grows
// by being remapped rather than copied, so that growing never holds the old and the new
// block at once, and grows by a quarter, so that its unused room stays small.
template <typename T> class TPlainArray {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    TPlainArray() = default;
    TPlainArray(const TPlainArray& other) {
        Reserve(other.size_);
        if (other.size_ != 0)
            std::memcpy(data_, other.data_, other.size_ * sizeof(T));
        size_ = other.size_;
    }
    TPlainArray(TPlainArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    TPlainArray& operator=(TPlainArray other) noexcept {
        swap(other);
        return *this;
    }
    ~TPlainArray() { Reallocate(0); }
    void swap(TPlainArray& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    // The capacity the next growth brings, and the one that room for `count` records brings.
    std::size_t NextCapacity() const { return capacity_ + capacity_ / 4 + 1024; }
    std::size_t CapacityFor(std::size_t count) const {
        return count <= capacity_ ? capacity_ : std::max(NextCapacity(), count);
    }
    void Reserve(std::size_t capacity) {
        if (capacity > capacity_)
            Reallocate(capacity);
    }
    void ShrinkToFit() { Reallocate(size_); }
    void push_back(const T& value) {
        if (size_ == capacity_)
            Reallocate(NextCapacity());
        data_[size_++] = value;
    }
    void Append(const T* values, std::size_t count) {
        Reserve(CapacityFor(size_ + count));
        if (count != 0)
            std::memcpy(data_ + size_, values, count * sizeof(T));
        size_ += count;
    }
    // Exactly `count` records, `count` being at least size(); those added are zero bytes,
    // cleared here only where the system did not clear them.
    void ResizeZeroed(std::size_t count) {
        Reallocate(count);
        if (!SlotsComeZeroed(count * sizeof(T)))
            std::memset(static_cast<void*>(data_ + size_), 0, (count - size_) * sizeof(T));
        size_ = count;
    }
    // Keeps the first `count` records, `count` being at most size().
    void Truncate(std::size_t count) { size_ = count; }
    // `count` records; those added are left uninitialised, to be written over.
    void Resize(std::size_t count) {
        Reserve(CapacityFor(count));
        size_ = count;
    }
    // Drops the first `count` records.
    void EraseFront(std::size_t count) {
        if (count == 0)
            return;
        std::memmove(data_, data_ + count, (size_ - count) * sizeof(T));
        size_ -= count;
    }
    void clear() { size_ = 0; }

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t index) { return data_[index]; }
    const T& operator[](std::size_t index) const { return data_[index]; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

  private:
    void Reallocate(std::size_t capacity) {
        if (capacity == capacity_)
            return;
        if (capacity_ == 0)
            data_ = static_cast<T*>(AllocateSlots(capacity * sizeof(T), alignof(T)));
        else if (capacity == 0)
            FreeSlots(data_, capacity_ * sizeof(T), alignof(T));
        else
            data_ = static_cast<T*>(
                ResizeSlots(data_, capacity_ * sizeof(T), capacity * sizeof(T), alignof(T)));
        if (capacity == 0)
            data_ = nullptr;
        capacity_ = capacity;
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};
