#pragma once
// A pseudo-terminal of 80 x 25 whose other side counts the bytes the program
// sends (BENCH_DUMP=1 copies them to standard error).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

struct Pty {
  int master = -1, slave = -1;
  Pty() {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) std::perror("openpty");
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  }
  ~Pty() {
    close(master);
    close(slave);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  // Everything the terminal side was sent since the last call; waits up to
  // waitMs for more after the last byte.
  std::size_t Drain(int waitMs = 5) {
    std::size_t total = 0;
    char buf[65536];
    for (;;) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) {
        total += std::size_t(n);
        if (std::getenv("BENCH_DUMP")) std::fwrite(buf, 1, std::size_t(n), stderr);
        continue;
      }
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, waitMs) <= 0) return total;
    }
  }
};
