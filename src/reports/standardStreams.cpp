/*
 * Points closed descriptors among 0, 1 and 2 at /dev/null, going upward so that open lands in the
 * gap.
 */
#include "reports/standardStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

void holdStandardStreams() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (::fcntl(descriptor, F_GETFD) < 0 && errno == EBADF) {
      // The lowest free descriptor: this one.
      ::open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
    }
  }
}
