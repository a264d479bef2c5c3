// The bare read of the benchmarks' references: a sample file's values
// (raw little-endian doubles, sample i at byte 8 i, as the driver writes a
// record) with pread() straight into memory the reference keeps, the file
// opened for the read and closed after it.  It is what any program pays to
// have a record's values that lie in a file, and calls nothing of the
// panel's sample store.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace bench {

// n values from sample `first` of the file at path into out, on this
// thread; false when the file cannot be opened or holds fewer.
inline bool bareRead(const char* path, std::uint64_t first, double* out, std::size_t n) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char* to = reinterpret_cast<char*>(out);
  const std::size_t bytes = n * sizeof(double);
  const off_t at = static_cast<off_t>(first * sizeof(double));
  std::size_t got = 0;
  while (got < bytes) {
    const ssize_t r = ::pread(fd, to + got, bytes - got, at + static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += std::size_t(r);
  }
  ::close(fd);
  return got == bytes;
}

}  // namespace bench
