#include "platform/TempFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <new>
#include <vector>

#include "platform/SystemError.h"

namespace platform {

// A name given in a folder that is held open (O_PATH, close-on-exec) for as
// long as the name exists, so that the name is taken back, renamed or
// removed, through the folder wherever its path leads by then. The context
// of the name's removal on a fatal signal: the descriptor is closed with it,
// only while no handler has begun.
struct FolderName {
  int folder = -1;
  char* name = nullptr;
};

namespace {

std::atomic<bool> g_unnamedRefused{false};

constexpr int kNameAttempts = 100;

// The cleanup of a named file: removes it from its folder. Async-signal-safe.
void RemoveFolderName(void* context) noexcept {
  const auto* entry = static_cast<const FolderName*>(context);
  ::unlinkat(entry->folder, entry->name, 0);
}

// Takes a name's removal back (after the name is gone or is the target's):
// the folder is closed and the entry freed, unless a handler has begun.
void DropFolderName(FolderName*& entry, FatalSignalCleanup::Slot*& slot) {
  const int code = errno;
  if (slot != nullptr) FatalSignalCleanup::Remove(slot);
  slot = nullptr;
  if (entry != nullptr && FatalSignalCleanup::MayFree()) {
    ::close(entry->folder);
    std::free(entry->name);
    delete entry;
  }
  entry = nullptr;
  errno = code;
}

// Registers the removal of a name just given in folder, held open: the entry
// owns the descriptor from here. Run with the fatal signals blocked. False
// with ENOMEM, the name taken back and the folder closed, when out of memory.
bool AddFolderName(int folder, const std::string& name, FolderName*& entry,
                   FatalSignalCleanup::Slot*& slot) {
  entry = new (std::nothrow) FolderName{folder, ::strdup(name.c_str())};
  if (entry != nullptr && entry->name != nullptr)
    slot = FatalSignalCleanup::Add(&RemoveFolderName, FatalSignalCleanup::kContents, entry);
  if (slot != nullptr) return true;
  ::unlinkat(folder, name.c_str(), 0);
  if (entry == nullptr) ::close(folder);
  DropFolderName(entry, slot);
  errno = ENOMEM;
  return false;
}

// A folder held open to give names in; -1 with errno.
int HoldFolder(const std::string& folder) {
  return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// A new file, read and write, named name in folder; -1 with errno.
int CreateNamed(int folder, const char* name) {
  return ::openat(folder, name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

// open(folder, O_TMPFILE ...), or EOPNOTSUPP when tests refuse it.
int OpenUnnamed(const std::string& folder, int mode) {
  if (g_unnamedRefused.load(std::memory_order_relaxed)) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
}

constexpr char kFallbackFolder[] = "/tmp";
constexpr int kMaxLinks = 40;

enum Setting { kFolder, kPrefix, kSettings };

// Built on first use, so they exist before any reader and outlive the
// users at exit.
std::string& SettingText(Setting which) {
  static std::string values[kSettings] = {std::string(), std::string("pn")};
  return values[which];
}

bool Fail(int code) {
  errno = code;
  SetLastSystemError(code);
  return false;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string UniqueLetters();

// Gives a new name "<prefix>XXXXXX<suffix>" in folder to what make(folder,
// name) makes: -1 with errno (EEXIST: the name is taken, another is tried),
// else what it answers.
template <typename Make>
int GiveName(int folder, const std::string& prefix, const std::string& suffix, std::string& name,
             Make make) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = prefix + UniqueLetters() + suffix;
    const int made = make(folder, name.c_str());
    if (made >= 0 || errno != EEXIST) return made;
  }
  errno = EEXIST;
  return -1;
}

// O_TMPFILE is missing from this file system (or the kernel), as opposed to
// the folder refusing the file.
bool UnnamedUnsupported(int code) { return code == EOPNOTSUPP || code == EISDIR || code == EINVAL; }

// A file without a name in folder; -1 with errno.
int CreateUnnamed(const std::string& folder, const std::string& prefix) {
  int fd = OpenUnnamed(folder, 0600);
  if (fd >= 0 || !UnnamedUnsupported(errno)) return fd;
  const int held = HoldFolder(folder);
  if (held < 0) return -1;
  std::string name;
  {
    const FatalSignalCleanup::Blocked blocked;  // the name lives a moment only
    fd = GiveName(held, prefix, ".tmp", name, &CreateNamed);
    if (fd >= 0) ::unlinkat(held, name.c_str(), 0);
  }
  const int code = errno;
  ::close(held);
  errno = code;
  return fd;
}

// A work file in one folder with its blocks reserved; -1 with errno.
int CreateIn(const std::string& folder, const std::string& prefix, uint64_t reserve) {
  const int fd = CreateUnnamed(folder, prefix);
  if (fd < 0 || reserve == 0) return fd;
  const int code = reserve > static_cast<uint64_t>(std::numeric_limits<off_t>::max())
                       ? EFBIG
                       : posix_fallocate(fd, 0, static_cast<off_t>(reserve));
  if (code == 0) return fd;
  ::close(fd);
  errno = code;
  return -1;
}

bool ReadLink(const std::string& path, std::string& target) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return false;
    if (static_cast<size_t>(n) < buffer.size()) {
      target.assign(buffer.data(), static_cast<size_t>(n));
      return true;
    }
    if (buffer.size() >= (size_t{1} << 20)) {
      errno = ENAMETOOLONG;
      return false;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Six characters for a file name that is unlikely to exist already.
std::string UniqueLetters() {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static uint64_t counter = 0;
  uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    bits = (static_cast<uint64_t>(::getpid()) << 32) ^ static_cast<uint64_t>(std::time(nullptr));
  }
  bits ^= ++counter * 0x9E3779B97F4A7C15ull;
  std::string letters;
  for (int i = 0; i < 6; ++i) {
    letters += kLetters[bits % 62];
    bits /= 62;
  }
  return letters;
}

// The /proc entry that opens the descriptor's file again, "" without /proc.
// Once /proc has answered, it is taken to stay.
std::string SelfPath(int fd) {
  static std::atomic<bool> procAnswers{false};
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (!procAnswers.load(std::memory_order_relaxed) && ::access(self.c_str(), F_OK) != 0) return "";
  procAnswers.store(true, std::memory_order_relaxed);
  return self;
}

// Renames the name in its folder to the target's name there, while the
// target's folder path still leads to that folder: a folder moved away (or
// removed) takes the name with it and the rename fails with ENOENT, as it
// would through the path; a file is never moved into another folder.
bool RenameInPlace(const FolderName& from, const std::string& target, unsigned flags) {
  const std::string leaf = target.substr(target.rfind('/') + 1);
  if (leaf.empty()) return Fail(EISDIR);
  if (!SameFile(from.folder, FolderOf(target))) return Fail(ENOENT);
  return ::renameat2(from.folder, from.name, from.folder, leaf.c_str(), flags) == 0 || Fail(errno);
}

}  // namespace

void SetUnnamedFilesRefusedForTesting(bool refused) { g_unnamedRefused.store(refused); }

void SetWorkFolder(const std::string& folder) { SettingText(kFolder) = folder; }
const std::string& WorkFolder() { return SettingText(kFolder); }
void SetWorkFilePrefix(const std::string& prefix) { SettingText(kPrefix) = prefix; }
const std::string& WorkFilePrefix() { return SettingText(kPrefix); }

std::string SystemTempFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder && *folder ? std::string(folder) : std::string(kFallbackFolder);
}

int CreateWorkFile(const std::string& folder, const std::string& prefix, uint64_t reserve) {
  if (prefix.find('/') != std::string::npos) {
    Fail(EINVAL);
    return -1;
  }
  const bool chosen = !folder.empty();
  const std::string first = chosen ? folder : SystemTempFolder();
  int fd = CreateIn(first, prefix, reserve);
  if (fd >= 0) return fd;
  const int code = errno;
  // An unusable $TMPDIR (missing, read-only, full) is not the end: the
  // system's own folder may still take the file. A folder the caller chose
  // is used alone.
  if (!chosen && first != kFallbackFolder && first != std::string(kFallbackFolder) + "/") {
    fd = CreateIn(kFallbackFolder, prefix, reserve);
    if (fd >= 0) return fd;
  }
  Fail(code);
  return -1;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool ResolveLinks(const std::string& path, std::string& resolved) {
  std::string current = path;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0) {
      if (errno != ENOENT) return Fail(errno);
      resolved = current;  // not there yet: this is where it will be
      return true;
    }
    if (!S_ISLNK(info.st_mode)) {
      resolved = current;
      return true;
    }
    std::string target;
    if (!ReadLink(current, target)) return Fail(errno);
    if (target.empty()) return Fail(ENOENT);
    current = target[0] == '/' ? target : Join(FolderOf(current), target);
  }
  return Fail(ELOOP);
}

bool SameFile(int fd, const std::string& path) {
  struct stat held {};
  struct stat now {};
  return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &now) == 0 && now.st_dev == held.st_dev &&
         now.st_ino == held.st_ino;
}

mode_t NewFileMode() {
  // The umask is read from /proc: umask() itself would have to change it.
  mode_t mask = 022;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      mask = static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
      break;
    }
  }
  return 0666 & ~mask;
}

ReplacementFile::~ReplacementFile() { Discard(); }

bool ReplacementFile::Create(const std::string& target, const std::string& prefix,
                             const std::string& suffix, mode_t mode) {
  return Open(target, prefix, suffix, static_cast<int>(mode & 07777));
}

bool ReplacementFile::Create(const std::string& target, const std::string& prefix,
                             const std::string& suffix) {
  return Open(target, prefix, suffix, -1);
}

bool ReplacementFile::Open(const std::string& target, const std::string& prefix,
                           const std::string& suffix, int mode) {
  Discard();
  if (target.empty() || prefix.find('/') != std::string::npos ||
      suffix.find('/') != std::string::npos) {
    return Fail(EINVAL);
  }
  std::string resolved;
  if (!ResolveLinks(target, resolved)) return false;
  const std::string folder = FolderOf(resolved);
  // An unnamed file is made with the permissions it is to have, the kernel
  // applying the umask (or the folder's default ACL) as for any new file:
  // nobody can open it by a name before it has one.
  const bool newFile = mode < 0;
  int fd = OpenUnnamed(folder, newFile ? 0666 : 0600);
  bool modeSet = newFile;
  if (fd >= 0) {
    // The file is reopened and linked through its /proc entry; without
    // /proc it would have no way out, so it is made with a name instead.
    openPath_ = SelfPath(fd);
    if (!openPath_.empty()) {
      unnamed_ = true;
    } else {
      ::close(fd);
      fd = -1;
    }
  } else if (!UnnamedUnsupported(errno)) {
    return Fail(errno);
  }
  if (fd < 0) {
    // The named file is made in the folder held open, and goes on the list
    // of names a fatal signal removes before a signal can reach this thread.
    const int held = HoldFolder(folder);
    if (held < 0) return Fail(errno);
    const FatalSignalCleanup::Blocked blocked;
    std::string name;
    fd = GiveName(held, prefix, suffix, name, &CreateNamed);
    if (fd < 0) {
      const int code = errno;
      ::close(held);
      return Fail(code);
    }
    if (!AddFolderName(held, name, named_, doomed_)) {
      ::close(fd);
      return Fail(ENOMEM);
    }
    // Reopened through /proc too, where there is one: its path may lead to
    // another folder by then.
    openPath_ = SelfPath(fd);
    if (openPath_.empty()) openPath_ = Join(folder, name);
    modeSet = false;
  }
  fd_ = fd;
  target_ = resolved;
  prefix_ = prefix;
  suffix_ = suffix;
  if (!modeSet && ::fchmod(fd_, newFile ? NewFileMode() : static_cast<mode_t>(mode)) != 0) {
    const int code = errno;
    Discard();
    return Fail(code);
  }
  return true;
}

bool ReplacementFile::LinkUnderTemporaryName(FolderName*& linked,
                                             FatalSignalCleanup::Slot*& doomed) {
  // In the folder the target's path leads to now, as the final name is.
  const int held = HoldFolder(FolderOf(target_));
  if (held < 0) return Fail(errno);
  const FatalSignalCleanup::Blocked blocked;
  std::string name;
  const char* self = openPath_.c_str();
  const int linkedNow = GiveName(held, prefix_, suffix_, name, [self](int folder, const char* n) {
    return ::linkat(AT_FDCWD, self, folder, n, AT_SYMLINK_FOLLOW);
  });
  if (linkedNow != 0) {
    const int code = errno;
    ::close(held);
    return Fail(code);
  }
  return AddFolderName(held, name, linked, doomed) || Fail(ENOMEM);
}

bool ReplacementFile::Commit() {
  if (fd_ < 0) return Fail(EBADF);
  // A target that does not exist yet gets the file's name at once, and
  // only if it still does not exist: nothing is replaced, so nothing can be
  // lost, and the data reach the device in the system's own time, as any
  // newly written file's do.
  if (unnamed_) {
    if (::linkat(AT_FDCWD, openPath_.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return Finish();
    if (errno != EEXIST) return Fail(errno);
  } else {
    if (RenameInPlace(*named_, target_, RENAME_NOREPLACE)) return Finish();
    // EEXIST, or a file system that cannot rename without replacing.
    if (errno != EEXIST && errno != EINVAL && errno != ENOSYS) return Fail(errno);
  }
  // Replacing a file: the bytes (and the size that reads them back) reach
  // the device before the name does, so that after a crash the target holds
  // either its old content or the complete new one, never a file cut short.
  // The folder is not forced afterwards: that would only make the new name
  // itself durable, and without it a crash loses nothing that was on disk.
  if (::fdatasync(fd_) != 0) return Fail(errno);
  // The unnamed file's temporary name, removed on a fatal signal as well.
  FolderName* linked = named_;
  FatalSignalCleanup::Slot* doomed = nullptr;
  if (unnamed_ && !LinkUnderTemporaryName(linked, doomed)) return false;
  if (!RenameInPlace(*linked, target_, 0)) {
    const int code = errno;
    if (unnamed_) {
      ::unlinkat(linked->folder, linked->name, 0);
      DropFolderName(linked, doomed);
    }
    return Fail(code);
  }
  if (unnamed_) DropFolderName(linked, doomed);
  return Finish();
}

bool ReplacementFile::Finish() {
  ::close(fd_);
  fd_ = -1;
  DropFolderName(named_, doomed_);  // the name is the target's now
  openPath_.clear();
  unnamed_ = false;
  return true;
}

void ReplacementFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  if (named_ != nullptr) ::unlinkat(named_->folder, named_->name, 0);
  DropFolderName(named_, doomed_);
  fd_ = -1;
  unnamed_ = false;
  openPath_.clear();
}

}  // namespace platform
