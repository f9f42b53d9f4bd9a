#pragma once
// Permissions do not bind the superuser, and the tests often run as root: a
// check of what happens to a user without a right runs in a child process
// as an unprivileged user then.
#include <sys/types.h>

#include <functional>
#include <string>

namespace test {

// The user the checks run as: "nobody" under root, the caller otherwise.
// Files the check must own are given to it.
uid_t CheckUser();
gid_t CheckGroup();

// Runs `check` as CheckUser() — in a child process when that is another
// user — in the current directory. The result is what `check` returned (""
// when all was well, else what went wrong), or a note of how the child
// ended.
std::string AsCheckUser(const std::function<std::string()>& check);

}  // namespace test
