/*
 * Provides the low-level file input and output: loops that move a full buffer despite short
 * transfers and EINTR, a whole-file reader, and an atomic writer. WriteFileAtomic creates a unique
 * temporary file beside the target, gives it the old permissions, writes and fsyncs it, renames it
 * over the target and then fsyncs the folder. Failures go through Fail, which puts the step, the
 * path and the strerror text into the optional error string.
 */
#include "services/atomicfile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Shared by all threads, so two writers in one process never pick the same temporary name.
std::atomic<unsigned> TempSerial{0};

bool Fail(std::string *error, const std::string &what, const std::string &path, int code) {
  if (error)
    *error = what + " " + path + ": " + std::strerror(code);
  return false;
}

std::string FolderOf(const std::string &path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  // For example "/a/b" gives "/a", "/b" gives "/" and "b" gives ".".
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A link to the settings file stays a link: the file it points at is replaced.
std::string ResolveLink(const std::string &path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
    return path;
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr)
    return path;
  return resolved;
}

} // namespace

bool ReadExactly(int fd, void *data, size_t size) {
  auto *bytes = static_cast<char *>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t got = read(fd, bytes + done, size - done);
    if (got < 0 && errno == EINTR)
      continue;
    // A zero read means the file ended before size bytes arrived, which is a failure too.
    if (got <= 0)
      return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

bool WriteAll(int fd, const void *data, size_t size) {
  const auto *bytes = static_cast<const char *>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t written = write(fd, bytes + done, size - done);
    if (written < 0 && errno == EINTR)
      continue;
    // A zero-byte write counts as failure instead of looping forever.
    if (written <= 0)
      return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

bool ReadWholeFile(const std::string &path, std::string &text, bool *missing, std::string *error) {
  if (missing)
    *missing = false;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (missing)
      *missing = errno == ENOENT;
    return Fail(error, "Cannot open", path, errno);
  }
  text.clear();
  char buffer[16384];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      const int code = errno;
      close(fd);
      return Fail(error, "Cannot read", path, code);
    }
    if (got == 0)
      break;
    text.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return true;
}

bool WriteFileAtomic(const std::string &path, const std::string &text, std::string *error,
                     unsigned mode) {
  const std::string target = ResolveLink(path);
  struct stat old {};
  // When a file already exists, the temporary file starts as 0600 and stays owner-only until
  // fchmod gives it the old mode.
  const bool replacing = stat(target.c_str(), &old) == 0;
  std::string temp;
  int fd = -1;
  // Up to 100 names are tried; only EEXIST moves on to the next serial, and any other error stops
  // at once.
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp = target + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(++TempSerial);
    // A new file gets the caller's mode less the umask, as open applies it.
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : mode);
    if (fd < 0 && errno != EEXIST)
      break;
  }
  if (fd < 0)
    return Fail(error, "Cannot write", target, errno);
  // errno is saved before close and unlink can change it, and the unfinished temporary file is
  // removed.
  auto abandon = [&](const char *what) {
    const int code = errno;
    close(fd);
    unlink(temp.c_str());
    return Fail(error, what, target, code);
  };
  if (replacing && fchmod(fd, old.st_mode & 07777) != 0)
    return abandon("Cannot write");
  if (!WriteAll(fd, text.data(), text.size()))
    return abandon("Cannot write");
  if (fsync(fd) != 0)
    return abandon("Cannot flush");
  // close is checked as well, because a delayed write error may show up only there.
  if (close(fd) != 0) {
    const int code = errno;
    unlink(temp.c_str());
    return Fail(error, "Cannot write", target, code);
  }
  if (rename(temp.c_str(), target.c_str()) != 0) {
    const int code = errno;
    unlink(temp.c_str());
    return Fail(error, "Cannot replace", target, code);
  }
  // The rename itself must reach the disk too, or a power cut could undo it.
  const int folder = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return true;
}
