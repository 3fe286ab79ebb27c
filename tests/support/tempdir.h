#pragma once
// A temporary folder for tests that write files.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

// A fresh folder, removed with everything in it at the end of the scope.
// Made afresh rather than named by the pid: a pid is reused, and a folder an
// earlier process left behind would hand its files to this one.
class TTempDir {
public:
  TTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-tests-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      throw std::runtime_error("mkdtemp failed");
    Root = pattern;
  }
  ~TTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(Root, ignored);
  }
  TTempDir(const TTempDir &) = delete;
  TTempDir &operator=(const TTempDir &) = delete;
  const std::string &Path() const { return Root; }
  std::string File(const std::string &name) const { return Root + "/" + name; }

private:
  std::string Root;
};
