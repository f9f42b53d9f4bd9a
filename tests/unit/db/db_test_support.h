#pragma once
// Shared pieces of the database tests: a scratch directory that is the
// current directory while a test runs, and a Database whose failures come
// back as an exception carrying the code.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "db/database.h"
#include "platform/memory_budget.h"
#include "support/temp_directory.h"

namespace dbtest {

struct DbFailure {
  int code;
  std::string file;
  int32_t record;
};

inline std::vector<uint8_t> FileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void PutI32(std::vector<uint8_t>& b, std::size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}
inline int32_t GetI32(const std::vector<uint8_t>& b, std::size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(b[at + std::size_t(i)]) << (8 * i);
  return int32_t(v);
}

// Runs each test in a fresh directory of its own.
class ScratchDir : public ::testing::Test {
 protected:
  test::TempDirectory dir_;
};

// A started database whose failures throw DbFailure.
struct TestDb {
  explicit TestDb(std::size_t memory = platform::MemoryBudget::kDefaultLimit)
      : budget(memory), db(budget) {
    db.reportError = [this](const std::string& name, int32_t record) {
      throw DbFailure{db.dbStatus, name, record};
    };
    db::StartDatabase(db);
  }
  platform::MemoryBudget budget;
  db::Database db;
};

}  // namespace dbtest
