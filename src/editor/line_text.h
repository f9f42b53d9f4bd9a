#pragma once
// The text of one line of the document, or a text the undo history keeps for
// it: one heap block with the length in front of the characters, nothing at
// all when empty. A line table entry is a single pointer (eight bytes where a
// std::string takes 32, for all 10 019 entries whether used or not), and a
// text passes between the table and the history by moving that pointer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

namespace editor {

class LineText {
 public:
  LineText() = default;
  explicit LineText(std::string_view text) { Assign(text); }
  LineText(LineText&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  LineText& operator=(LineText&& other) noexcept {
    if (this != &other) {
      std::free(block_);
      block_ = std::exchange(other.block_, nullptr);
    }
    return *this;
  }
  LineText(const LineText&) = delete;
  LineText& operator=(const LineText&) = delete;
  ~LineText() { std::free(block_); }

  void Assign(std::string_view text) {
    char* block = nullptr;
    if (!text.empty()) {
      const uint32_t length = uint32_t(text.size());
      block = static_cast<char*>(std::malloc(sizeof length + text.size()));
      if (!block) throw std::bad_alloc();
      std::memcpy(block, &length, sizeof length);
      std::memcpy(block + sizeof length, text.data(), text.size());
    }
    std::free(block_);
    block_ = block;
  }
  void clear() {
    std::free(block_);
    block_ = nullptr;
  }

  bool empty() const { return block_ == nullptr; }
  std::size_t size() const {
    uint32_t length = 0;
    if (block_) std::memcpy(&length, block_, sizeof length);
    return length;
  }
  // Never a null pointer, also when empty (as a std::string's data).
  std::string_view View() const {
    return block_ ? std::string_view(block_ + sizeof(uint32_t), size()) : std::string_view("");
  }

 private:
  char* block_ = nullptr;
};

}  // namespace editor
