// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace morvane {

// The shared parts of a split engine's run as one flat image of bytes, so
// that one engine builds them and others of the same run read them back
// instead of building them again. Written and read member by member in the
// same order, on the same build of the program (sizes and layouts of plain
// data are copied as they are). A reader refuses an image that is not
// whole or not of its run, never misreads it.
class ImageRefused : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class ImageWriter;

template <class T>
concept ImagePlain = std::is_trivially_copyable_v<T>;

template <class T>
concept ImageSaved = requires(const T& value, ImageWriter& image) {
  value.Save(image);
};

// What an image starts with: its kind, the version of its layout, its size.
inline constexpr std::uint32_t kImageKind = 0x5050594Du;  // "MYPP"
// Raised whenever a part's layout changes.
inline constexpr std::uint32_t kImageVersion = 3;

class ImageWriter {
 public:
  ImageWriter() {
    Put(kImageKind);
    Put(kImageVersion);
    Put(std::uint64_t{0});  // the size, once known
  }

  template <ImagePlain T>
  void Put(const T& value) {
    PutBytes(&value, sizeof value);
  }
  template <ImageSaved T>
  void Put(const T& value) {
    value.Save(*this);
  }
  template <class T>
  void Put(const std::vector<T>& values) {
    Put(std::uint64_t{values.size()});
    if constexpr (ImagePlain<T>) {
      PutBytes(values.data(), values.size() * sizeof(T));
    } else {
      for (const T& value : values) Put(value);
    }
  }
  template <ImagePlain T>
  void PutArray(const T* values, std::size_t count) {
    Put(std::uint64_t{count});
    PutBytes(values, count * sizeof(T));
  }

  std::vector<std::byte> Take() {
    const std::uint64_t size = bytes_.size();
    std::memcpy(bytes_.data() + kSizeAt, &size, sizeof size);
    return std::move(bytes_);
  }
  static constexpr std::size_t kSizeAt = 2 * sizeof(std::uint32_t);

 private:
  void PutBytes(const void* from, std::size_t size) {
    const std::size_t at = bytes_.size();
    bytes_.resize(at + size);
    if (size > 0) std::memcpy(bytes_.data() + at, from, size);
  }

  std::vector<std::byte> bytes_;
};

class ImageReader {
 public:
  explicit ImageReader(std::span<const std::byte> bytes) : bytes_(bytes) {
    Expect(kImageKind, "kind");
    Expect(kImageVersion, "version");
    Expect(std::uint64_t{bytes.size()}, "size");
  }

  template <ImagePlain T>
  void Get(T& value) {
    GetBytes(&value, sizeof value);
  }
  template <ImagePlain T>
  T Get() {
    T value;
    Get(value);
    return value;
  }
  // Elements that are no plain data are read by their Load, or as vectors.
  template <class T>
  void Get(std::vector<T>& values) {
    const std::size_t count = Count(ImagePlain<T> ? sizeof(T) : 1);
    values.clear();
    if constexpr (ImagePlain<T>) {
      values.resize(count);
      GetBytes(values.data(), count * sizeof(T));
    } else {
      values.resize(count);
      for (T& value : values) Read(value);
    }
  }
  // An array of plain data, its count read first; allocate(count) gives
  // its room.
  template <ImagePlain T, class Allocate>
  std::size_t GetArray(Allocate&& allocate) {
    const std::size_t count = Count(sizeof(T));
    T* into = allocate(count);
    GetBytes(into, count * sizeof(T));
    return count;
  }

  // What every value must be: a mismatch refuses the image.
  template <ImagePlain T>
  void Expect(const T& value, const char* what) {
    T read;
    Get(read);
    if (std::memcmp(&read, &value, sizeof value) != 0)
      throw ImageRefused(std::string("a shared parts image of another ") + what);
  }

  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  template <class T>
  void Read(T& value) {
    if constexpr (requires { value.Load(*this); }) {
      value.Load(*this);
    } else {
      Get(value);
    }
  }
  // A count of elements, none of which may pass the image's end.
  std::size_t Count(std::size_t leastSize) {
    const auto count = Get<std::uint64_t>();
    if (count > (bytes_.size() - at_) / leastSize)
      throw ImageRefused("shared parts image cut short");
    return static_cast<std::size_t>(count);
  }
  void GetBytes(void* into, std::size_t size) {
    if (size > bytes_.size() - at_) throw ImageRefused("shared parts image cut short");
    if (size > 0) std::memcpy(into, bytes_.data() + at_, size);
    at_ += size;
  }

  std::span<const std::byte> bytes_;
  std::size_t at_ = 0;
};

}  // namespace morvane
