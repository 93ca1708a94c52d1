#pragma once
// The room an installation needs before it starts, against the room the
// file systems have: a package that cannot fit is refused before the
// password is asked for, rather than failing half way through.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace installer {

// Bytes the installation puts into a folder's file system.
struct RoomNeed {
  std::string folder;
  uint64_t bytes = 0;
};

// A file system's identity and the bytes free in it for the administrator
// (the blocks kept for root count: apt-get and dpkg run as root).
struct FolderRoom {
  uint64_t device = 0;
  uint64_t free = 0;
};

// The room of the file system that holds the folder, or its nearest folder
// above that exists; none when it cannot be told.
std::optional<FolderRoom> RoomOf(const std::string& folder);

// Why the installation cannot fit, in UTF-8 lines: of the first file system
// that has less room than the needs on it add up to, the folder that needs
// the most, both figures, and what to do. Empty when everything fits, and when the
// room of a folder cannot be told (the installation then finds what it
// finds).
std::vector<std::string> RoomProblem(const std::vector<RoomNeed>& needs);

}  // namespace installer
