#pragma once
// What apt-get's trial run says the installation needs, before anything is
// started and without a password: `apt-get install --print-uris --yes
// <package>` run as the window's own user in the C locale lists each package
// it would download,
//   'http://deb.debian.org/.../libfoo1_1.0-1_amd64.deb' libfoo1_1.0-1_amd64.deb 2036016 MD5Sum:...
//   'file:/home/user/velmora_1.00_amd64.deb' velmora_1.00_amd64.deb 1050472
// and the change of the room that the packages it installs, upgrades or
// removes take, the sum of each one's new Installed-Size less its old one,
//   After this operation, 427 MB of additional disk space will be used.
//   After this operation, 2048 kB disk space will be freed.
// (a size rounded to three digits, in units of 1000 bytes). It downloads and
// changes nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/installer/core/RoomNeed.h"

namespace installer {

struct AptPlan {
  // The bytes of the packages it would download (a package file on this
  // computer, a "file:" address, is read where it lies).
  uint64_t download = 0;
  // The least number of bytes that the rounded size of the room the
  // operation takes stands for, or the most of the room it frees, so that no
  // room is asked for that the operation may not take; 0 when it does not say
  // (apt-get says nothing when the package is installed already at that
  // version).
  uint64_t growth = 0;
  uint64_t freed = 0;
};

// The plan that apt-get's output gives; none when a line it reads cannot be
// read (a size that is no number, or one past 2^63).
std::optional<AptPlan> ParseAptPlan(std::string_view output);

// Runs apt-get's trial run on the package (an absolute path); none when it
// cannot be run or fails (a dependency that cannot be met, which the
// installation tells).
std::optional<AptPlan> PlanInstall(const std::string& packagePath);

// Where the package's files go (the packaging's prefix), and apt-get's
// download folder when its configuration cannot be read.
inline constexpr const char* kInstallFolder = "/usr";
inline constexpr const char* kDefaultArchives = "/var/cache/apt/archives/";

// What installing the package (an absolute path) needs where it installs:
// its Installed-Size whole, also for an upgrade or a downgrade, as dpkg
// unpacks every new file beside the old one before it removes the old; and
// the room of the dependencies that the trial run installs or upgrades with
// it (the trial run's change less the package's own). Nothing when that
// version is installed whole (apt-get changes nothing). In `archives`, what
// the trial run downloads. Without a trial run (apt-get fails on it, as on a
// downgrade), the package's room alone.
std::vector<RoomNeed> InstallNeeds(const std::string& packagePath, const std::string& archives);

// A number of bytes as the window shows it: "950 B", "1.5 kB", "427 MB", in
// units of 1000 bytes, rounded up when `up`, else down.
std::string ByteSize(uint64_t bytes, bool up);

}  // namespace installer
