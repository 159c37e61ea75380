/*
 * Text and file helpers: ASCII lowercasing, path stems, temporary files, moving a finished file
 * into place, copying a file to standard output, and creating nested folders. Failures are
 * reported through Fail with kExitOutput.
 */
#include "TextAndFiles.h"

#include "Failure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::string LowerCase(std::string text) {
  for (char& c : text) {
    // Only ASCII A to Z are changed; other bytes pass through.
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return text;
}

std::string TemporaryPathBeside(const std::string& path) {
  // Beside the output, so that the final rename stays on one file system.
  return path + ".q19-" + std::to_string(getpid()) + ".tmp";
}

void MoveIntoPlace(const std::string& temp, const std::string& path) {
  struct stat old;
  // The replaced file's permission bits carry over to the new one.
  if (stat(path.c_str(), &old) == 0) chmod(temp.c_str(), old.st_mode & 07777);
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::string reason = std::strerror(errno);
    std::remove(temp.c_str());
    Fail(kExitOutput, path + ": cannot be written (" + reason + ")");
  }
}

std::string TemporaryFile(const std::string& tag) {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/q19-" + tag + "-XXXXXX";
  // mkstemp replaces the XXXXXX in place and creates the file; the descriptor is closed, but the
  // empty file stays for the caller.
  int fd = mkstemp(&pattern[0]);
  if (fd < 0) {
    Fail(kExitOutput, pattern + ": cannot create a temporary file (" + std::strerror(errno) + ")");
  }
  close(fd);
  return pattern;
}

void CopyToStandardOutput(const std::string& path) {
  int in = open(path.c_str(), O_RDONLY);
  if (in < 0) Fail(kExitOutput, "-: cannot read back the rendered file");
  char buffer[1 << 16];
  ssize_t n;
  std::string error;
  while (error.empty() && (n = read(in, buffer, sizeof buffer)) != 0) {
    if (n < 0) {
      // An interrupted read is retried; any other error ends the copy.
      if (errno != EINTR) error = std::strerror(errno);
      continue;
    }
    // Loops because write may accept only part of the buffer.
    for (ssize_t at = 0; at < n;) {
      ssize_t put = write(STDOUT_FILENO, buffer + at, size_t(n - at));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        error = std::strerror(errno);
        break;
      }
      at += put;
    }
  }
  close(in);
  if (!error.empty()) Fail(kExitOutput, "-: standard output cannot be written (" + error + ")");
}

std::string StemOf(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  size_t dot = name.find_last_of('.');
  // "dir/a.b.wav" gives "a.b"; a name whose only dot leads, such as ".cfg", is kept whole.
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

void MakeDirectory(const std::string& dir) {
  std::string path;
  for (size_t i = 0; i <= dir.size(); ++i) {
    if (i == dir.size() || dir[i] == '/') {
      // Creates each prefix ending at a slash, then the whole path; an existing folder is
      // accepted, and the empty prefix before a leading slash is skipped.
      if (!path.empty() && mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
        Fail(kExitOutput, dir + ": cannot create folder (" + std::strerror(errno) + ")");
      }
    }
    if (i < dir.size()) path += dir[i];
  }
}
