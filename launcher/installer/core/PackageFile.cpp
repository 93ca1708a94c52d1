/*
 * Checks a package file before installing, in steps that each need more than the one before:
 * PackageFileProblem opens the file itself and compares its first bytes with the ar archive's
 * magic; PackageArchiveProblem has the archive reader read the control field and the file tree,
 * then checks the architecture against the package manager's; PackageVersionProblem reads the
 * package's name and version and the query tool's view of what is installed, and compares the two
 * through the package manager. Each answers lines for the window, empty when it finds nothing
 * wrong or when a tool cannot tell. The tools run through RunTool, whose ToolEnd carries their
 * output, their errors and whether they failed.
 */
#include "launcher/installer/core/PackageFile.h"

#include "launcher/installer/core/DisplayText.h"
#include "launcher/installer/core/InstallerStrings.h"
#include "launcher/installer/core/ToolEnd.h"
#include "platform/SystemError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <utility>

namespace installer {

namespace {

// A Debian package is an ar archive.
constexpr std::string_view kArchiveMagic = "!<arch>\n";

// The heading names the file; the system's text for `error` follows as a second line.
std::vector<std::string> Unreadable(const std::string& shown, int error) {
  return {FormatText(kTextPackageUnreadable, shown), platform::SystemErrorText(error)};
}

// The words of a tool's output, one a line, without blanks.
std::vector<std::string> Words(const std::string& output) {
  std::vector<std::string> words;
  size_t at = 0;
  // Blanks are spaces, tabs, CR and LF: "a b\n" gives {"a", "b"}. When no blank follows the last
  // word, find_first_of gives npos, substr takes the rest, and the loop ends because npos is past
  // the end.
  while (at < output.size()) {
    const size_t first = output.find_first_not_of(" \t\r\n", at);
    if (first == std::string::npos) break;
    at = output.find_first_of(" \t\r\n", first);
    words.push_back(output.substr(first, at - first));
  }
  return words;
}

// A size in KiB, digits only, as bytes; 0 when it is none.
uint64_t KibBytes(const std::string& digits) {
  // Twelve digits at most keep kib * 1024 well inside uint64_t; "3250" gives 3328000, and any
  // other character gives 0.
  if (digits.empty() || digits.size() > 12) return 0;
  uint64_t kib = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    kib = kib * 10 + uint64_t(c - '0');
  }
  return kib * 1024;
}

// Why a package built for `architecture` cannot be installed here.
std::vector<std::string> ArchitectureProblem(const std::string& architecture) {
  // A package for "all" fits any computer; an empty architecture means the field was not read, so
  // no problem is named.
  if (architecture.empty() || architecture == "all") return {};
  const std::optional<ToolEnd> native = RunTool({kPackageManager, "--print-architecture"}, true);
  // A package manager that cannot be run or fails names no problem; the installation then finds
  // what it finds.
  if (!native || native->failed) return {};
  const std::vector<std::string> computer = Words(native->output);
  if (computer.empty() || computer.front() == architecture) return {};
  const std::optional<ToolEnd> foreign =
      RunTool({kPackageManager, "--print-foreign-architectures"}, true);
  // The foreign list may be empty or unreadable, and then only the native architecture counts.
  if (foreign && !foreign->failed) {
    for (const std::string& other : Words(foreign->output)) {
      if (other == architecture) return {};
    }
  }
  return {
      FormatText(kTextWrongArchitecture, DisplayText(architecture), DisplayText(computer.front()))};
}

}  // namespace

std::vector<std::string> PackageArchiveProblem(const std::string& path,
                                               std::vector<std::string>& details) {
  // The control data, as the installer reads it first, with the
  // architecture; then the files.
  std::string architecture;
  // "--field" runs first, then "--fsys-tarfile"; the first that fails stops the loop with the
  // damaged text, and the architecture is checked only after both succeed.
  for (const char* what : {"--field", "--fsys-tarfile"}) {
    const bool field = std::string_view(what) == "--field";
    std::vector<std::string> arguments{kArchiveReader, what, path};
    if (field) arguments.emplace_back("Architecture");
    const std::optional<ToolEnd> end = RunTool(arguments, field);
    // A reader that is not there or did not end by itself names no problem.
    if (!end) return {};
    if (!end->failed) {
      if (field && !Words(end->output).empty()) architecture = Words(end->output).front();
      continue;
    }
    const std::string shown = DisplayText(path);
    // The command is echoed with the path quoted, e.g. `$ dpkg-deb --field "/tmp/a.deb"
    // Architecture`, then the reader's error lines.
    details.push_back(std::string("$ ") + kArchiveReader + " " + what + " \"" + shown + "\"" +
                      (field ? " Architecture" : ""));
    details.insert(details.end(), end->errors.begin(), end->errors.end());
    return {FormatText(kTextPackageDamaged, shown)};
  }
  return ArchitectureProblem(architecture);
}

std::optional<PackageState> ReadPackageState(const std::string& path) {
  // "Package: velmora", "Version: 1.00", "Installed-Size: 3250", one a line,
  // those the control data has, when more than one field is asked for.
  const std::optional<ToolEnd> fields =
      RunTool({kArchiveReader, "--field", path, "Package", "Version", "Installed-Size"}, true);
  if (!fields || fields->failed) return std::nullopt;
  PackageState state;
  const std::vector<std::string> words = Words(fields->output);
  for (size_t i = 0; i + 1 < words.size(); i += 2) {
    if (words[i] == "Package:") state.name = words[i + 1];
    if (words[i] == "Version:") state.version = words[i + 1];
    if (words[i] == "Installed-Size:") state.bytes = KibBytes(words[i + 1]);
  }
  // The words are read as name/value pairs, so an odd count means the output did not split that
  // way and nothing is trusted; both the name and the version are required.
  if (words.size() % 2 != 0 || state.name.empty() || state.version.empty()) return std::nullopt;
  // "installed 1.00 3250": the state, the version, the size (none when the
  // package has no size, nor a version when it is not installed).
  const std::optional<ToolEnd> installed =
      RunTool({kPackageQuery, "--show",
               "--showformat=${db:Status-Status} ${Version} ${Installed-Size}\n", "--", state.name},
              true);
  if (!installed || installed->failed) return state;
  const std::vector<std::string> known = Words(installed->output);
  const size_t lines = size_t(std::count(installed->output.begin(), installed->output.end(), '\n'));
  // Exactly one line of two or three words is read: "half-installed 1.00" sets installed "1.00",
  // installedBytes 0 and installedWhole false; "not-installed" and "config-files" leave installed
  // empty.
  if (lines != 1 || known.size() < 2 || known.size() > 3 || known[0] == "not-installed" ||
      known[0] == "config-files")
    return state;
  state.installed = known[1];
  state.installedBytes = known.size() == 3 ? KibBytes(known[2]) : 0;
  state.installedWhole = known[0] == "installed";
  return state;
}

std::optional<int> CompareVersions(const std::string& a, const std::string& b) {
  // Equal strings need no tool run.
  if (a == b) return 0;
  // Each relation answers with its exit status; one the package manager
  // cannot read answers none.
  constexpr std::pair<const char*, int> kRelations[] = {{"lt", -1}, {"gt", 1}, {"eq", 0}};
  // Each relation is asked in turn and the first whose exit status is success gives the order: a
  // "1.0", b "1.2" makes "lt" succeed, giving -1. When all three fail, the version could not be
  // read.
  for (const auto& [relation, order] : kRelations) {
    const std::optional<ToolEnd> end =
        RunTool({kPackageManager, "--compare-versions", a, relation, b}, false);
    if (!end) return std::nullopt;
    if (!end->failed) return order;
  }
  return std::nullopt;
}

std::vector<std::string> PackageVersionProblem(const std::string& path) {
  const std::optional<PackageState> state = ReadPackageState(path);
  if (!state || !state->installed) return {};
  const std::optional<int> order = CompareVersions(state->version, *state->installed);
  // Only an older package is refused: 1.00 against an installed 1.20 orders -1 and gives the two
  // lines.
  if (!order || *order >= 0) return {};
  return {
      FormatText(kTextOlderVersion, DisplayText(state->version), DisplayText(*state->installed)),
      std::string(kTextRemoveNewer)};
}

std::vector<std::string> PackageFileProblem(const std::string& path) {
  const std::string shown = DisplayText(path);
  // Non-blocking, so that a FIFO of that name cannot stall the window.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    // A missing file or a missing folder on its path is named as missing; any other error is
    // unreadable, with the system's reason.
    if (error == ENOENT || error == ENOTDIR) return {FormatText(kTextPackageMissing, shown)};
    return Unreadable(shown, error);
  }
  struct stat status {};
  std::vector<std::string> problem;
  char head[kArchiveMagic.size()];
  if (::fstat(fd, &status) != 0) {
    problem = Unreadable(shown, errno);
  } else if (!S_ISREG(status.st_mode)) {
    problem = {FormatText(kTextNotAPackage, shown)};
  } else {
    ssize_t got;
    // The read is retried when a signal interrupts it.
    do {
      got = ::pread(fd, head, sizeof head, 0);
    } while (got < 0 && errno == EINTR);
    // A file shorter than the magic reads fewer bytes, so the shorter view cannot equal the magic
    // and it is named as no package.
    if (got < 0)
      problem = Unreadable(shown, errno);
    else if (std::string_view(head, static_cast<size_t>(got)) != kArchiveMagic)
      problem = {FormatText(kTextNotAPackage, shown)};
  }
  ::close(fd);
  // The descriptor is closed on every path once it was opened; an empty problem means the file
  // passed.
  return problem;
}

}  // namespace installer
