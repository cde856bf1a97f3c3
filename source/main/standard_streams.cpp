// Standard descriptors of the console runner; see standard_streams.h.
#include "main/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

void ReserveStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is fd itself, since the ones below it are open by now.
    int taken = open("/dev/null", fd == 2 ? O_WRONLY : O_RDONLY);
    if (taken >= 0 && taken != fd) close(taken);
  }
}

bool StandardOutputIntact() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }
