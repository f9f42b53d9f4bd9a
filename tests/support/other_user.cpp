/*
 * Runs a check directly, or under root in a forked child that gives up its rights and sends the
 * result string back through a pipe.
 */
#include "support/other_user.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace test {

namespace {
constexpr uid_t kNobody = 65534;
}

uid_t CheckUser() {
  return ::geteuid() == 0 ? kNobody : ::geteuid();
}
gid_t CheckGroup() {
  return ::geteuid() == 0 ? gid_t(kNobody) : ::getegid();
}

std::string AsCheckUser(const std::function<std::string()>& check) {
  if (::geteuid() != 0) return check();
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  pid_t pid = ::fork();
  if (pid < 0) return "no child";
  if (pid == 0) {
    ::close(fds[0]);
    std::string result;
    // Groups and group id go first: after setuid the process is no longer root and could not
    // change them.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
      result = "could not become nobody";
    else
      result = check();
    (void)!::write(fds[1], result.data(), result.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string result;
  char buffer[256];
  // Reading comes before waitpid: a child with more text than the pipe holds would block in write
  // while the parent waited for its end.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
    result.append(buffer, std::size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status))
    return "the child ended by signal " + std::to_string(WTERMSIG(status)) + " " + result;
  return result;
}

}  // namespace test
