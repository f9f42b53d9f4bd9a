#include "platform/memory_budget.h"

#include <cctype>

namespace platform {

bool MemoryBudget::Reserve(std::size_t n) {
  if (used_ > limit_ || n > limit_ - used_) return false;
  used_ += n;
  return true;
}

void MemoryBudget::Release(std::size_t n) { used_ = n > used_ ? 0 : used_ - n; }

std::size_t MemoryBudget::ParseLimit(std::string_view text) {
  std::size_t value = 0;
  std::size_t i = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    if (value > (std::size_t(1) << 40)) return kDefaultLimit;
    value = value * 10 + std::size_t(text[i] - '0');
    ++i;
  }
  if (i == 0) return kDefaultLimit;
  if (i < text.size()) {
    char unit = char(std::toupper(static_cast<unsigned char>(text[i])));
    if (unit == 'K')
      value *= 1024;
    else if (unit == 'M')
      value *= 1024 * 1024;
    else
      return kDefaultLimit;
    if (i + 1 != text.size()) return kDefaultLimit;
  }
  return value;
}

}  // namespace platform
