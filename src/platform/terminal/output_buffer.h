// The bytes of one frame for the terminal, gathered before the single write that sends them.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace ansicomic {

// A growable byte buffer that keeps its capacity: Clear() does not free, so after the first
// frames no allocation happens per frame.
class OutputBuffer {
 public:
  void Clear() { size_ = 0; }
  void Append(std::string_view bytes);
  void Append(char byte) {
    if (size_ == storage_.size()) Grow(1);
    storage_[size_++] = byte;
  }
  std::string_view View() const { return {storage_.data(), size_}; }
  std::size_t Size() const { return size_; }
  void Reserve(std::size_t capacity);

 private:
  void Grow(std::size_t more);

  std::vector<char> storage_;  // its size is the capacity; bytes past size_ are unused
  std::size_t size_ = 0;
};

}  // namespace ansicomic
