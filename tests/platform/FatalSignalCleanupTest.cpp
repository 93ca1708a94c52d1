#include "platform/FatalSignalCleanup.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileSizeLimitScope.h"
#include "platform/RunFolders.h"
#include "tests/platform/ScopedTestState.h"

namespace {

using platform::FatalSignalCleanup;

// What a child says, on standard error, which its death test matches.
void Say(const char* text) noexcept { (void)!::write(2, text, std::strlen(text)); }

// A cleanup that says its context, with "!" when the handler keeps what it
// may read (MayFree false).
void SayContext(void* context) noexcept {
  Say(static_cast<const char*>(context));
  if (!FatalSignalCleanup::MayFree()) Say("!");
}

std::atomic<int> g_step{0};  // 1: the handler is in the run's cleanup, 2: the run has ended

// flock, through which the handler, in the middle of a run's folders, lets
// the run on the other thread end, and waits until it has.
int LockLettingTheRunEnd(int fd, int operation) {
  if (!FatalSignalCleanup::MayFree() && g_step.exchange(1) == 0)
    for (long spins = 0; g_step.load() != 2 && spins < (1L << 32);) ++spins;
  return ::flock(fd, operation);
}

// One child: its cleanups run stage by stage from reused slots, and a run
// ending on another thread while the handler reads it leaves it what it
// reads (the address sanitizer would end the child with its report).
TEST(FatalSignalCleanup, CleanupsRunByStageFromReusedSlotsAndKeepWhatTheyRead) {
  pntest::TempFolder temp;
  const std::string made = (temp.Path() / "made").string();
  const auto body = [&] {
    static char folder[] = "folder;", gone[] = "gone;", file[] = "file;";
    FatalSignalCleanup::Slot* slot =
        FatalSignalCleanup::Add(&SayContext, FatalSignalCleanup::kContents, gone);
    if (FatalSignalCleanup::Remove(slot) == gone && FatalSignalCleanup::MayFree() &&
        FatalSignalCleanup::Add(&SayContext, FatalSignalCleanup::kContents, file) == slot)
      Say("reused;");
    FatalSignalCleanup::Add(&SayContext, FatalSignalCleanup::kContainers, folder);  // run last
    platform::RunFolders::SetTestHooks({.lock = LockLettingTheRunEnd});
    auto* run = new platform::RunFolders;
    if (!run->Make(made) || !run->Make(made + "/inner")) Say("not made;");
    std::thread([run] {
      while (g_step.load() != 1) std::this_thread::yield();
      delete run;
      g_step.store(2);
    }).detach();
    // A write past the file-size limit fails, also where the handler would
    // end the process by the limit's signal.
    const rlimit limit{4096, RLIM_INFINITY};
    const int fd = fileno(tmpfile());
    char bytes[8192] = {};
    const platform::FileSizeLimitScope scope;
    if (setrlimit(RLIMIT_FSIZE, &limit) == 0 && ::write(fd, bytes, sizeof bytes) == 4096 &&
        ::write(fd, bytes, 1) < 0 && errno == EFBIG)
      Say("too large;");
  };
  EXPECT_EXIT((body(), raise(SIGTERM)), testing::KilledBySignal(SIGTERM),
              "^reused;too large;file;!folder;!$");
  EXPECT_FALSE(std::filesystem::exists(made));
}

// Until the time given has passed or the condition holds.
template <typename Condition>
void Await(Condition condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
}

std::atomic<bool> g_lateMade{false};  // the run has made a folder after a handler began

// flock, which in the handler lets the run make its late folder first if
// it can: a handler that walks the folders while the run goes on misses it.
int LockAfterTheLateFolder(int fd, int operation) {
  for (long spins = 0; !FatalSignalCleanup::MayFree() && !g_lateMade && spins < (1L << 30);)
    ++spins;
  return ::flock(fd, operation);
}

// Signals sent to the process while the run's thread has them blocked, as
// while it makes and lists a folder: the kernel hands them to a thread that
// blocks nothing and that the run did not start, whose handler begins while
// the run makes one more folder. The run's folders are walked only once it
// has stopped, all go, and the process ends by one of the signals; also
// with another run's thread that has stopped taking signals (it is waited
// for a moment, then its folder goes too).
TEST(FatalSignalCleanup, ARunEndsCleanWhicheverThreadTakesItsSignals) {
  const struct Case {
    std::vector<int> signals;
    bool stuckThread;
  } cases[] = {{{SIGTERM}, false},
               {{SIGTERM, SIGHUP}, false},
               {{SIGINT, SIGTERM}, false},
               {{SIGTERM}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signals[0])) + (c.stuckThread ? ", a thread stuck" : ""));
    pntest::TempFolder temp;
    const std::string out = temp.Path().string();
    const auto body = [&] {
      std::thread([] {
        for (;;) ::pause();
      }).detach();
      std::atomic<bool> otherMade{!c.stuckThread};
      if (c.stuckThread)
        std::thread([&] {
          platform::RunFolders other;
          other.Make(out + "/other");
          const FatalSignalCleanup::Blocked stuck;
          otherMade = true;
          for (;;) ::pause();
        }).detach();
      Await([&] { return otherMade.load(); });
      platform::RunFolders::SetTestHooks({.lock = LockAfterTheLateFolder});
      platform::RunFolders run;
      run.Make(out + "/a");
      {
        const FatalSignalCleanup::Blocked blocked;
        for (int signal : c.signals) ::kill(::getpid(), signal);
        Await([] { return !FatalSignalCleanup::MayFree(); });
        g_lateMade = run.Make(out + "/a/b");
      }
      for (;;) ::pause();
    };
    const auto endedBySignalSent = [&](int status) {
      return WIFSIGNALED(status) &&
             std::find(c.signals.begin(), c.signals.end(), WTERMSIG(status)) != c.signals.end();
    };
    EXPECT_EXIT(body(), endedBySignalSent, "");
    EXPECT_TRUE(std::filesystem::is_empty(out));
  }
}

}  // namespace
