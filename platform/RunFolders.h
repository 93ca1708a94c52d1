#pragma once
// The folders a run makes for its output, removed again when the run ends
// while they are still empty: made only for files that then failed or were
// never written.
//
// A folder is removed only while it is still the folder the run made: its
// parent is opened by the path it was made under and must be the same
// folder (device and inode) as then, and the folder is reached from the
// parent's descriptor without following a link, must be a folder with the
// device and inode it was made with (and the same time of making, where the
// file system records it), and is removed through the parent (unlinkat). A folder swapped for a
// link, or removed and made again by someone else, stays.
//
// Runs share output folders: a run writing into a folder holds it (Hold: a
// shared lock on the folder, among the processes of one machine that use this
// class: on a share, NFS, SMB or FUSE, the lock is the local kernel's and a run
// of another machine does not see it), and a folder is removed only when its
// exclusive lock is had at once. So a folder stays while any run holds it,
// while another run is removing it, and wherever its lock fails (ENOLCK, say).
// No run waits long on another: a folder that another run keeps locked for its
// removal past a short wait (a run stopped in the middle of it, by Ctrl-Z say)
// is written into without the hold. A run that finds a folder of its output
// gone makes it again (Make), and the folder is then its own.
//
// A run's output goes under a base, the folder the user chose, which no run
// makes: once the base's path no longer leads to the folder that was there
// when the run began (removed, moved away, its file system unmounted, which
// leaves the bare mount point in its place) the run makes no folder at all.
// A write that finds the folder it writes into gone makes that one folder
// again (Hold::MakeAgain), inside the parent it had, and only while the
// parent's path still leads there: nothing above it is made again.
//
// A fatal signal that ends the process removes the empty folders of every run
// of the process (platform/FatalSignalCleanup.h), whichever thread takes it:
// the threads that make folders have stopped first (Make prepares its thread
// for that). So also when it comes during a removal: the handler takes the
// folder's lock through the removal's own descriptor. SIGKILL cannot be caught.
#include <sys/types.h>

#include <string>

#include "platform/FatalSignalCleanup.h"

namespace platform {

// What the fatal-signal cleanup reads of a run (RunFolders.cpp).
struct RunRecord;

class RunFolders {
 public:
  // A run whose output goes under base (see above); an empty base, or one
  // that cannot be opened now, makes no folder.
  explicit RunFolders(const std::string& base);
  // Removes the empty folders (RemoveEmpty).
  ~RunFolders();
  RunFolders(const RunFolders&) = delete;
  RunFolders& operator=(const RunFolders&) = delete;

  // Whether the base's path still leads to the folder that was there when
  // the run began.
  bool BaseThere() const;

  // Makes the folder at path (one level: its parent must exist) and lists
  // it. False with errno when it cannot be made (EEXIST when something is
  // there already: then it is not this run's; ENOENT also when the base is
  // no longer there).
  bool Make(const std::string& path);

  // Removes every folder listed, newest first (so a folder whose
  // sub-folders all go goes too), that is still empty, still the folder
  // made and not held, and empties the list.
  void RemoveEmpty();

  // A folder held for writing into it: no run removes it while it is held.
  // Held from Take until the next Take, Release or the end of the scope.
  class Hold {
   public:
    explicit Hold(RunFolders& run) : run_(run) {}
    ~Hold() { Release(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    // Holds the folder at path. True when a folder is there to write into:
    // held, or not held where its lock fails or another run keeps it locked
    // for its removal past a short wait (not waited for again in this run).
    // False with errno when none is there (ENOENT, also when the folder
    // found went before it could be held). With makeAgain (a folder of the
    // run's below its base, never the base) a write on this thread may make
    // it again (Writing, MakeAgain) until the next Take or Release.
    bool Take(const std::string& path, bool makeAgain = false);
    void Release();
    bool Held() const { return slot_ != nullptr; }

    // The folder held with makeAgain went (a run of another machine removed
    // it as empty): makes it again, one level, inside the folder that was
    // its parent when it was taken, while the parent's path still leads to
    // that folder and the run's base is still there; lists it with the run
    // and holds it. A folder found there already is held as it is. False
    // with errno otherwise (ENOENT when it may not be made).
    bool MakeAgain();

    // The hold taken with makeAgain on this thread when the folder at path
    // is the one it holds (device and inode), else null.
    static Hold* Writing(const std::string& folder);

   private:
    RunFolders& run_;
    int fd_ = -1;
    FatalSignalCleanup::Slot* slot_ = nullptr;  // lets go of the lock on a fatal signal
    int parentFd_ = -1;                         // with makeAgain only
    std::string path_;                          // with makeAgain only
  };

  // Tests: calls at moments of the folder code, to play another run or a
  // file system there. Null members call nothing (flock for lock).
  struct TestHooks {
    void (*beforeMake)(const char* path) = nullptr;  // just before a folder is made
    void (*removing)(const char* name) = nullptr;    // a folder locked for removal, not yet removed
    int (*lock)(int fd, int operation) = nullptr;    // in place of flock, also in the handler
  };
  static void SetTestHooks(const TestHooks& hooks);

 private:
  // Makes the folder name inside parent, open at parentPath.
  bool MakeIn(int parent, const std::string& parentPath, const std::string& name);

  std::string base_;
  int baseFd_ = -1;
  RunRecord* record_;
  FatalSignalCleanup::Slot* slot_ = nullptr;
  // A folder found locked past the wait, not waited for again.
  dev_t stalledDevice_ = 0;
  ino_t stalledInode_ = 0;
};

}  // namespace platform
