/*
 * Works out the free space of the file system under each folder and checks that the bytes the
 * installation plans for each file system fit there. RoomOf climbs from a folder that does not
 * exist yet to its nearest existing parent, then reads that file system's device and free blocks.
 * RoomProblem looks up every folder before comparing, and sums the needs of folders that share a
 * device. If the room of any folder cannot be read, no problem is reported.
 */
#include "launcher/installer/core/RoomNeed.h"

#include "launcher/installer/core/AptPlan.h"
#include "launcher/installer/core/DisplayText.h"
#include "launcher/installer/core/InstallerStrings.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace installer {

std::optional<FolderRoom> RoomOf(const std::string& folder) {
  std::string path = folder.empty() ? "/" : folder;
  struct stat status {};
  while (::stat(path.c_str(), &status) != 0) {
    // The search starts before the last character, so a trailing slash is skipped. For example,
    // "/a/b/" becomes "/a", and "/a" becomes "/". A relative name with no slash gives none.
    const size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
    if (path == "/" || slash == std::string::npos) return std::nullopt;
    path.resize(slash == 0 ? 1 : slash);
  }
  struct statvfs room {};
  if (::statvfs(path.c_str(), &room) != 0) return std::nullopt;
  // f_bfree counts units of f_frsize; f_bsize stands in when that is 0.
  const uint64_t block = room.f_frsize != 0 ? room.f_frsize : room.f_bsize;
  const uint64_t blocks = room.f_bfree;
  // Saturates rather than wraps when the byte count overflows.
  const uint64_t free = block != 0 && blocks > UINT64_MAX / block ? UINT64_MAX : blocks * block;
  return FolderRoom{uint64_t(status.st_dev), free};
}

std::vector<std::string> RoomProblem(const std::vector<RoomNeed>& needs) {
  std::vector<FolderRoom> rooms;
  for (const RoomNeed& need : needs) {
    const std::optional<FolderRoom> room = RoomOf(need.folder);
    if (!room) return {};
    rooms.push_back(*room);
  }
  for (size_t i = 0; i < needs.size(); ++i) {
    // The folder named is the one that needs the most on the file system.
    uint64_t total = 0;
    size_t most = i;
    for (size_t j = 0; j < needs.size(); ++j) {
      if (rooms[j].device != rooms[i].device) continue;
      // Saturating add: needs that add past UINT64_MAX still count as too many.
      total = needs[j].bytes > UINT64_MAX - total ? UINT64_MAX : total + needs[j].bytes;
      if (needs[j].bytes > needs[most].bytes) most = j;
    }
    // For example, needs of 3 GB and 2 GB on one device with 4 GB free give a total of 5 GB, which
    // is over. The 3 GB folder is named.
    if (total <= rooms[i].free) continue;
    return {FormatText(kTextTooLittleRoom, DisplayText(needs[most].folder)),
            FormatText(kTextRoomFigures, ByteSize(total, true), ByteSize(rooms[i].free, false)),
            std::string(kTextFreeSpace)};
  }
  return {};
}

}  // namespace installer
