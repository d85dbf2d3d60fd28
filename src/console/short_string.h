// A counted byte string of 0 to 255 code page 437 bytes with its storage inside: the string type
// of the show's data and of the interpreter's buffer. Never touches the heap.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace ansicomic {

class ShortString {
 public:
  static constexpr std::size_t kCapacity = 255;

  constexpr ShortString() = default;
  // Bytes beyond the capacity are dropped.
  constexpr explicit ShortString(std::string_view text) {
    length_ = static_cast<std::uint8_t>(std::min(text.size(), kCapacity));
    for (std::size_t i = 0; i < length_; ++i) bytes_[i] = static_cast<std::uint8_t>(text[i]);
  }

  constexpr std::size_t size() const { return length_; }
  constexpr bool empty() const { return length_ == 0; }
  constexpr std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }
  constexpr const std::uint8_t* begin() const { return bytes_.data(); }
  constexpr const std::uint8_t* end() const { return bytes_.data() + length_; }
  std::string_view view() const { return {reinterpret_cast<const char*>(bytes_.data()), length_}; }

  // Appends one byte; a full string stays as it is.
  constexpr void push_back(std::uint8_t byte) {
    if (length_ < kCapacity) bytes_[length_++] = byte;
  }
  // Appends as many of `more` as fit. Meant for a few bytes at a time: a plain loop, with the
  // length kept in a local, costs less than a call to copy them.
  constexpr void append(std::span<const std::uint8_t> more) {
    std::size_t length = length_;
    for (std::uint8_t byte : more) {
      if (length == kCapacity) break;
      bytes_[length++] = byte;
    }
    length_ = static_cast<std::uint8_t>(length);
  }
  constexpr void clear() { length_ = 0; }
  // Removes `count` bytes from index `pos` on (0-based), as far as there are bytes.
  constexpr void erase(std::size_t pos, std::size_t count) {
    if (pos >= length_) return;
    count = std::min(count, length_ - pos);
    std::copy(bytes_.begin() + pos + count, bytes_.begin() + length_, bytes_.begin() + pos);
    length_ = static_cast<std::uint8_t>(length_ - count);
  }

  friend constexpr bool operator==(const ShortString& a, const ShortString& b) {
    return a.length_ == b.length_ && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  std::uint8_t length_ = 0;
  std::array<std::uint8_t, kCapacity> bytes_{};
};

}  // namespace ansicomic
