/*
 * Appends bytes to a vector whose size serves as the capacity, enlarging it only when the unused
 * tail is too short.
 */
#include "platform/terminal/output_buffer.h"

#include <algorithm>
#include <cstring>

namespace ansicomic {

namespace {

constexpr std::size_t kFirstCapacity = 16 * 1024;

}  // namespace

void OutputBuffer::Append(std::string_view bytes) {
  if (bytes.empty()) return;
  if (bytes.size() > storage_.size() - size_) Grow(bytes.size());
  std::memcpy(storage_.data() + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
}

void OutputBuffer::Reserve(std::size_t capacity) {
  if (capacity > storage_.size()) storage_.resize(capacity);
}

void OutputBuffer::Grow(std::size_t more) {
  // Doubling alone may not do: with 16384 bytes held, 40000 more need 56384, not 32768.
  storage_.resize(std::max({storage_.size() * 2, size_ + more, kFirstCapacity}));
}

}  // namespace ansicomic
