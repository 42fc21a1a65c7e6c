#include "platform/OpenFileLimit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <string>

using namespace sorvel;

namespace {

// The size of this process's descriptor table, as the kernel reports it.
size_t DescriptorTableSize() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("FDSize:", 0) == 0) return std::stoul(line.substr(7));
    return 0;
}

size_t OpenDescriptors() {
    size_t count = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d)) ++count;
        ::closedir(d);
    }
    return count;
}

// Runs body in a child process (the table never shrinks, and the limit is the child's to lower); its exit
// code is the number of failed checks.
int InChild(int (*body)()) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

}  // namespace

// The table is grown to the count asked for, within the limit, and no descriptor is left open.
TEST(OpenFileLimit, ReserveGrowsTheDescriptorTableWithinTheLimit) {
    EXPECT_EQ(InChild([] {
                  int failed = 0;
                  const size_t before = DescriptorTableSize(), open = OpenDescriptors();
                  struct rlimit limit {};
                  ::getrlimit(RLIMIT_NOFILE, &limit);
                  const size_t wanted = std::min<size_t>(before * 4, limit.rlim_cur);
                  ReserveDescriptorTable(wanted);
                  failed += DescriptorTableSize() < wanted;
                  failed += OpenDescriptors() != open;
                  // Beyond a lowered limit: as far as the limit, without failing.
                  const rlim_t lowered = std::min<rlim_t>(limit.rlim_max, 1000);
                  const struct rlimit low {lowered, lowered};
                  failed += ::setrlimit(RLIMIT_NOFILE, &low) != 0;
                  ReserveDescriptorTable(1u << 20);
                  failed += DescriptorTableSize() < lowered;
                  failed += OpenDescriptors() != open;
                  return failed;
              }),
              0);
}
