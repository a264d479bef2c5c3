#include "util/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "util/leftovers.h"

namespace util {

namespace {

std::string describe(const std::string& what, const std::filesystem::path& p,
                     int err) {
  return what + " " + p.string() + ": " + std::strerror(err);
}

// Closes the descriptor unless released.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports the result of close().
  int close() {
    const int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool writeFileAtomic(const std::filesystem::path& p, std::string_view bytes,
                     std::string* error) {
  auto fail = [&](const std::string& text) {
    if (error) *error = text;
    return false;
  };
  if (p.empty() || !p.has_filename()) return fail("no file name given");

  mode_t mode = 0666;  // narrowed by the umask
  bool keepMode = false;
  struct stat old {};
  if (::stat(p.c_str(), &old) == 0) {
    if (S_ISDIR(old.st_mode)) return fail(describe("cannot replace", p, EISDIR));
    mode = old.st_mode & 07777;
    keepMode = true;
  }

  // The temporary file carries this process's lock until it is renamed and
  // closed: a start or a save after a kill knows it for a leftover.
  const std::filesystem::path tmp = temporaryFileFor(p);
  Fd fd(createLockedFile(tmp, mode));
  if (fd.get() < 0) return fail(describe("cannot create", tmp, errno));

  auto failAndRemove = [&](const std::string& text) {
    ::unlink(tmp.c_str());
    return fail(text);
  };
  if (keepMode && ::fchmod(fd.get(), mode) != 0)
    return failAndRemove(describe("cannot set the mode of", tmp, errno));
  if (!writeAll(fd.get(), bytes))
    return failAndRemove(describe("cannot write", tmp, errno));
  if (::fsync(fd.get()) != 0)
    return failAndRemove(describe("cannot flush", tmp, errno));
  // Renamed while still locked, so no cleaner takes it in between; the
  // content is on the disk already, a failing close loses nothing.
  if (::rename(tmp.c_str(), p.c_str()) != 0)
    return failAndRemove(describe("cannot rename onto", p, errno));
  fd.close();

  // Make the rename itself durable; the new content is in place already, so
  // a failure here is not reported.
  std::filesystem::path dir = p.parent_path();
  if (dir.empty()) dir = ".";
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

std::optional<std::string> readFile(const std::filesystem::path& p) {
  std::error_code ec;
  if (std::filesystem::is_directory(p, ec)) return std::nullopt;
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content;
  std::string chunk(1 << 16, '\0');
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    content.append(chunk, 0, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) return std::nullopt;
  return content;
}

}  // namespace util
