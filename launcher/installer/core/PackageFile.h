#pragma once
// The package file checked before the installation starts, so that a file
// that is not there or cannot be read is named as such, and no password is
// asked for in vain.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace installer {

// Why the file at `path` (absolute) cannot be installed, in UTF-8 lines: it
// is missing, is no regular file, cannot be read (with the system's reason),
// or does not begin as a Debian package does. Empty when it can be.
std::vector<std::string> PackageFileProblem(const std::string& path);

// The program that reads a package's archive members, without root and
// without writing anything, the one that tells the computer's architectures,
// and the one that tells what is installed.
inline constexpr const char* kArchiveReader = "dpkg-deb";
inline constexpr const char* kPackageManager = "dpkg";
inline constexpr const char* kPackageQuery = "dpkg-query";

// Why the package file at `path` (absolute, one that PackageFileProblem
// passed) cannot be installed although it begins as a package does: the
// archive reader could not read its control data or its files, as a file cut
// short or changed in a copy is (what the reader wrote on its errors is then
// added to `details`, after the command, in UTF-8 lines); or the package is
// built for an architecture that is neither the computer's own nor one of
// its foreign ones nor "all" (both are named). Empty when the file is whole
// and fits, and when the reader or the package manager is not there or did
// not end by itself: the installation then finds what it finds.
std::vector<std::string> PackageArchiveProblem(const std::string& path,
                                               std::vector<std::string>& details);

// What the package file is and what the package manager has of its
// package.
struct PackageState {
  std::string name;
  std::string version;
  // The room the file's files take, from its control data's Installed-Size
  // (in KiB); 0 when the archive reader does not tell it.
  uint64_t bytes = 0;
  // The version whose files are on the computer (installed, or half way
  // through an installation or a removal) and their room as the package
  // manager has it; none when the package is not installed, or only its
  // configuration files are left.
  std::optional<std::string> installed;
  uint64_t installedBytes = 0;
  // The installed version is installed whole, not half way.
  bool installedWhole = false;
};

// The file's package and what is installed of it; none when the archive
// reader does not tell the file's name and version.
std::optional<PackageState> ReadPackageState(const std::string& path);

// How the package manager orders two versions: below 0 when `a` is older, 0
// when they are the same version, above 0 when `a` is newer; none when it
// cannot tell (a version it cannot read, or it is not there).
std::optional<int> CompareVersions(const std::string& a, const std::string& b);

// Why the package file at `path` is not installed: the package manager has a
// newer version of it (both are named, with what to do). The installer never
// installs an older version over a newer one; the user removes the newer one
// first. Empty otherwise, and when the archive reader or the package manager
// does not tell.
std::vector<std::string> PackageVersionProblem(const std::string& path);

}  // namespace installer
