// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace morvane {

// An array of plain elements that start unset: no zero fill on one thread
// touches its pages first, so the loop that fills it side by side does.
template <class T>
class BareArray {
  // Copies are made with memcpy and Free runs no destructors, so T must be trivial in both
  // respects.
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  BareArray() = default;
  // A size of 0 allocates nothing and leaves data() null; otherwise each element must be written
  // before it is read.
  explicit BareArray(std::size_t size)
      : data_(size == 0 ? nullptr
                        : static_cast<T*>(
                              ::operator new (size * sizeof(T), std::align_val_t{alignof(T)}))),
        size_(size) {}
  BareArray(const BareArray& other) : BareArray(other.size_) {
    // The source pointer is null when the size is 0, and memcpy may not be given null even for no
    // bytes.
    if (size_ != 0) std::memcpy(data(), other.data(), size_ * sizeof(T));
  }
  // The source's size is zeroed along with its pointer, so a moved-from array reads as empty.
  BareArray(BareArray&& other) noexcept
      : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}
  // The by-value parameter serves copy and move alike: a copy that cannot be allocated throws
  // before this array changes.
  BareArray& operator=(BareArray other) noexcept {
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }
  ~BareArray() = default;

  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return data_.get()[i]; }
  const T& operator[](std::size_t i) const { return data_.get()[i]; }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }

 private:
  struct Free {
    // The alignment must match the one given to operator new in the constructor.
    void operator()(T* at) const { ::operator delete (at, std::align_val_t{alignof(T)}); }
  };
  std::unique_ptr<T, Free> data_;
  std::size_t size_ = 0;
};

}  // namespace morvane
