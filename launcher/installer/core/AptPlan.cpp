#include "launcher/installer/core/AptPlan.h"

#include "launcher/core/InstallerCommand.h"
#include "launcher/installer/core/PackageFile.h"
#include "launcher/installer/core/ToolEnd.h"

#include <algorithm>

#include <limits>
#include <vector>

namespace installer {

namespace {

constexpr uint64_t kMostBytes = uint64_t(1) << 63;
// The trial run's output kept: a line of 100 to 200 bytes a package. What is
// cut off of a longer one counts as nothing to download.
constexpr size_t kPlanBytes = 4 * 1024 * 1024;
constexpr std::string_view kUnits[] = {"B", "kB", "MB", "GB", "TB", "PB"};

std::string_view NextWord(std::string_view& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    text = {};
    return {};
  }
  text.remove_prefix(first);
  const size_t end = std::min(text.find(' '), text.size());
  const std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

// Digits only, at most kMostBytes.
std::optional<uint64_t> ParseCount(std::string_view digits) {
  if (digits.empty() || digits.size() > 19) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + uint64_t(c - '0');
  }
  if (value > kMostBytes) return std::nullopt;
  return value;
}

// "427 MB", "1,081 kB", "9.5 kB": the least number of bytes the rounded
// size stands for, or the most.
std::optional<uint64_t> ParseRoundedSize(std::string_view number, std::string_view unit,
                                         bool most) {
  uint64_t scale = 1;
  bool known = false;
  for (std::string_view name : kUnits) {
    if (name == unit) {
      known = true;
      break;
    }
    scale *= 1000;
  }
  if (!known) return std::nullopt;
  std::string digits;
  int decimals = -1;
  for (char c : number) {
    if (c == ',') continue;
    if (c == '.' && decimals < 0) {
      decimals = 0;
      continue;
    }
    digits += c;
    if (decimals >= 0) ++decimals;
  }
  // apt-get writes at most one decimal.
  if (decimals == 0 || decimals > 3) return std::nullopt;
  std::optional<uint64_t> count = ParseCount(digits);
  if (!count || *count > kMostBytes / 10) return std::nullopt;
  // Half a unit of the last digit below the figure, or above it.
  uint64_t tenths = *count * 10;
  tenths = most ? tenths + 5 : tenths >= 5 ? tenths - 5 : 0;
  uint64_t divisor = 10;
  for (int i = 0; i < decimals; ++i) divisor *= 10;
  // tenths / divisor * scale without overflow: the figure has three digits.
  if (scale > 1 && tenths > kMostBytes / scale) return std::nullopt;
  return tenths * scale / divisor;
}

}  // namespace

std::optional<AptPlan> ParseAptPlan(std::string_view output) {
  AptPlan plan;
  constexpr std::string_view kGrowth = "After this operation, ";
  constexpr std::string_view kGrowthEnd = "B of additional disk space will be used.";
  constexpr std::string_view kFreedEnd = "B disk space will be freed.";
  const auto endsWith = [](std::string_view line, std::string_view end) {
    return line.size() >= end.size() && line.substr(line.size() - end.size()) == end;
  };
  while (!output.empty()) {
    const size_t end = std::min(output.find('\n'), output.size());
    std::string_view line = output.substr(0, end);
    output.remove_prefix(std::min(end + 1, output.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.substr(0, 1) == "'") {
      const size_t close = line.find('\'', 1);
      if (close == std::string_view::npos) return std::nullopt;
      const std::string_view uri = line.substr(1, close - 1);
      std::string_view rest = line.substr(close + 1);
      NextWord(rest);  // the file's name
      const std::optional<uint64_t> size = ParseCount(NextWord(rest));
      if (!size) return std::nullopt;
      if (uri.substr(0, 5) == "file:") continue;
      if (*size > kMostBytes - plan.download) return std::nullopt;
      plan.download += *size;
    } else if (line.substr(0, kGrowth.size()) == kGrowth &&
               (endsWith(line, kGrowthEnd) || endsWith(line, kFreedEnd))) {
      // "427 MB of ...", "2048 kB disk ...": the number, a blank, the unit's
      // letter (none for bytes) and "B".
      const bool freed = !endsWith(line, kGrowthEnd);
      std::string_view figure = line.substr(kGrowth.size());
      figure.remove_suffix(std::min(figure.size(), (freed ? kFreedEnd : kGrowthEnd).size() - 1));
      const size_t blank = figure.find(' ');
      if (blank == std::string_view::npos) return std::nullopt;
      const std::optional<uint64_t> size =
          ParseRoundedSize(figure.substr(0, blank), figure.substr(blank + 1), freed);
      if (!size) return std::nullopt;
      (freed ? plan.freed : plan.growth) = *size;
      (freed ? plan.growth : plan.freed) = 0;
    }
  }
  return plan;
}

std::optional<AptPlan> PlanInstall(const std::string& packagePath) {
  const std::optional<ToolEnd> end = RunTool(
      {std::string(launcher::kEnvironmentProgram), "LC_ALL=C",
       std::string(launcher::kInstallerProgram), "install", "--print-uris", "--yes", packagePath},
      true, kPlanBytes);
  if (!end || end->failed) return std::nullopt;
  return ParseAptPlan(end->output);
}

std::vector<RoomNeed> InstallNeeds(const std::string& packagePath, const std::string& archives) {
  // The package's own room, and that of the version installed, whose files
  // stay until the new ones are all unpacked.
  uint64_t own = 0, old = 0;
  if (const std::optional<PackageState> state = ReadPackageState(packagePath)) {
    own = state->bytes;
    if (state->installed) {
      old = state->installedBytes;
      if (state->installedWhole && CompareVersions(state->version, *state->installed) == 0)
        own = old = 0;
    }
  }
  const std::optional<AptPlan> plan = PlanInstall(packagePath);
  if (!plan) return {{kInstallFolder, own}};
  // The trial run's change, growth - freed, is the package's own (own - old)
  // and the dependencies'. Every figure is below 2^63 (Installed-Size below
  // 2^50), so the sums cannot wrap.
  const uint64_t gained = plan->growth + old, lost = plan->freed + own;
  const uint64_t dependencies = gained > lost ? gained - lost : 0;
  return {{kInstallFolder, own + dependencies}, {archives, plan->download}};
}

std::string ByteSize(uint64_t bytes, bool up) {
  size_t unit = 0;
  uint64_t scale = 1;
  while (unit + 1 < std::size(kUnits) && bytes / scale >= 1000) {
    scale *= 1000;
    ++unit;
  }
  if (unit == 0) return std::to_string(bytes) + " B";
  // Tenths of the unit below 100 units, whole units above.
  const uint64_t step = bytes / scale >= 100 ? scale : scale / 10;
  const uint64_t steps = bytes / step + (up && bytes % step != 0 ? 1 : 0);
  std::string text = step == scale ? std::to_string(steps)
                                   : std::to_string(steps / 10) + "." + std::to_string(steps % 10);
  return text + " " + std::string(kUnits[unit]);
}

}  // namespace installer
