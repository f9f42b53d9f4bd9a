// The writes the card database cannot leave out, alone, for db_bench's
// insert and delete-half phases: one 512-byte write per card appended, and
// one per card freed (the zeroed free record with its link, which the file
// format needs and which reaches the file at once, so that a rebuild after a
// kill restores exactly the cards still written). No index, no tree work:
// what these system calls cost on this machine is the least either phase can
// take.
//
//   write_floor [N] [FILE] [ROUNDS]
//
// Random: the freed records in random order; ascending: every other record
// in file order, as db_bench deletes in its two key orders. Medians over the
// rounds, in milliseconds.
//
// For comparison, the same free records stored through a writable shared
// mapping instead (no system call; one page fault per page first changed).
// The card database stores only index pages that way: a kill can cut a
// store anywhere, where a write call of a record inside one page reaches the
// file whole, and a half-freed card must not come back half zeroed.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kRecord = 512;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Write(int fd, const uint8_t* bytes, int64_t record) {
  if (pwrite(fd, bytes, kRecord, off_t(record) * off_t(kRecord)) != ssize_t(kRecord)) {
    std::perror("write_floor: pwrite");
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t n = argc > 1 ? std::atoll(argv[1]) : 100000;
  const std::string file = argc > 2 ? argv[2] : "write-floor.dat";
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;

  std::vector<int64_t> randomFree(std::size_t(n / 2)), ascendingFree(std::size_t(n / 2));
  std::vector<int64_t> all(static_cast<std::size_t>(n));
  for (int64_t i = 0; i < n; ++i) all[std::size_t(i)] = i + 1;
  std::mt19937_64 rng(1989);
  std::shuffle(all.begin(), all.end(), rng);
  std::copy(all.begin(), all.begin() + n / 2, randomFree.begin());
  for (int64_t i = 0; i < n / 2; ++i) ascendingFree[std::size_t(i)] = 2 * i + 1;

  std::array<uint8_t, kRecord> card{}, freed{};
  card.fill(0x41);
  std::vector<double> append, randomDelete, ascendingDelete, randomMapped, ascendingMapped;
  for (int round = 0; round < rounds; ++round) {
    for (const auto* order : {&randomFree, &ascendingFree}) {
      const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0) {
        std::perror("write_floor: open");
        return 1;
      }
      auto start = std::chrono::steady_clock::now();
      for (int64_t r = 0; r <= n; ++r) Write(fd, card.data(), r);
      auto end = std::chrono::steady_clock::now();
      append.push_back(std::chrono::duration<double, std::milli>(end - start).count());
      start = std::chrono::steady_clock::now();
      int32_t link = -1;
      for (int64_t r : *order) {
        std::memcpy(freed.data(), &link, sizeof link);
        Write(fd, freed.data(), r);
        link = int32_t(r);
      }
      end = std::chrono::steady_clock::now();
      (order == &randomFree ? randomDelete : ascendingDelete)
          .push_back(std::chrono::duration<double, std::milli>(end - start).count());
      // The same free records once more, copied through a writable shared
      // mapping of the file (mapped and read through before, as the card
      // file's read side has it).
      const std::size_t length = std::size_t(n + 1) * kRecord;
      void* map = mmap(nullptr, length * 2, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
      if (map == MAP_FAILED) {
        std::perror("write_floor: mmap");
        return 1;
      }
      auto* bytes = static_cast<uint8_t*>(map);
      volatile uint8_t sink = 0;
      for (std::size_t i = 0; i < length; i += 4096) sink = sink + bytes[i];
      fdatasync(fd);  // the pages clean again, as after the kernel's write-back
      start = std::chrono::steady_clock::now();
      for (int64_t r : *order) {
        std::memcpy(freed.data(), &link, sizeof link);
        std::memcpy(bytes + std::size_t(r) * kRecord, freed.data(), kRecord);
        link = int32_t(r);
      }
      end = std::chrono::steady_clock::now();
      (order == &randomFree ? randomMapped : ascendingMapped)
          .push_back(std::chrono::duration<double, std::milli>(end - start).count());
      munmap(map, length * 2);
      close(fd);
      unlink(file.c_str());
    }
  }
  std::printf("%lld cards of %zu bytes, median milliseconds over %d rounds\n", (long long)n,
              kRecord, rounds);
  std::printf("append every card (insert):        %8.1f\n", Median(append));
  std::printf("free half, random order (delete):  %8.1f\n", Median(randomDelete));
  std::printf("free half, ascending (delete):     %8.1f\n", Median(ascendingDelete));
  std::printf("the same through a writable mapping, random:    %8.1f\n", Median(randomMapped));
  std::printf("the same through a writable mapping, ascending: %8.1f\n", Median(ascendingMapped));
  return 0;
}
