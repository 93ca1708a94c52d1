#include "platform/FatalSignalCleanup.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <new>

namespace platform {

// A registration. Its action and stage are fixed when the slot is made, and
// a slot is reused only for the same action and stage, so that a handler
// never pairs a context with another kind's action. The context is published
// with one atomic store after the owner, and taken back with one exchange.
struct FatalSignalCleanup::Slot {
  Slot(Action what, Stage when) : action(what), stage(when) {}

  const Action action;
  const Stage stage;
  std::atomic<void*> context{nullptr};
  std::atomic<pid_t> owner{0};
  std::atomic<bool> taken{true};
  Slot* next = nullptr;  // fixed before the slot is published
};

namespace {

using Slot = FatalSignalCleanup::Slot;

// The slots, newest first: a list that only grows.
std::atomic<Slot*> g_slots{nullptr};
// Handlers that have begun (none ever ends: each ends the process).
std::atomic<int> g_handlersBegun{0};
// The thread whose handler runs the cleanups, 0 before any has begun.
std::atomic<pid_t> g_cleaner{0};

// A thread that makes, fills or holds what the cleanups undo: one that has
// prepared for them. The handler that runs the cleanups first stops every
// other such thread of the process, so that none makes, fills or holds
// another thing while the cleanups walk what there is. Entries only grow
// in number; the entry of a thread that has ended is taken by the next.
struct Participant {
  std::atomic<pid_t> process{0};
  std::atomic<pid_t> thread{0};  // 0: free
  std::atomic<bool> stopped{false};
  Participant* next = nullptr;  // fixed before the entry is published
};
std::atomic<Participant*> g_participants{nullptr};

// How long the cleanup waits for the other threads to stop: a thread has
// the fatal signals blocked only for a moment (while a folder or a name is
// made and listed), unless it is stuck in the system, and then the
// cleanup goes on without it.
constexpr long kStopWaitNanoseconds = 1000L * 1000 * 1000;
constexpr long kStopPollNanoseconds = 1000L * 1000;

static_assert(std::atomic<void*>::is_always_lock_free && std::atomic<Slot*>::is_always_lock_free &&
                  std::atomic<pid_t>::is_always_lock_free &&
                  std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                  std::atomic<Participant*>::is_always_lock_free,
              "the signal handler reads the registry without locks");

// The signals whose default action ends the process (with or without a core
// dump) and that can be caught; the real-time signals are added at run time.
constexpr int kFatalSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

void CleanUpAndDie(int signal);

// This thread's entry, when it takes part.
Participant* OwnEntry(pid_t process, pid_t self) noexcept {
  for (Participant* entry = g_participants.load(); entry != nullptr; entry = entry->next)
    if (entry->thread.load() == self && entry->process.load() == process) return entry;
  return nullptr;
}

// Whether a participant is another live thread of this process that has
// not stopped yet.
bool Running(const Participant& entry, pid_t process, pid_t self) noexcept {
  const pid_t thread = entry.thread.load();
  return thread != 0 && thread != self && entry.process.load() == process &&
         !entry.stopped.load() && ::tgkill(process, thread, 0) == 0;
}

// The signal that stops another thread: the one taken, but for SIGXFSZ,
// which a conversion keeps blocked for its whole length
// (FileSizeLimitScope): another fatal signal whose handler is this one.
int StopSignal(int signal) noexcept {
  if (signal != SIGXFSZ) return signal;
  for (int other : kFatalSignals) {
    struct sigaction current {};
    if (other != SIGXFSZ && ::sigaction(other, nullptr, &current) == 0 &&
        (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == &CleanUpAndDie)
      return other;
  }
  return signal;
}

// Stops the other participants: each takes the signal and waits in its own
// handler (a thread that has the signals blocked, while it lists a folder
// it made, takes it as it unblocks them). Returns when all have stopped or
// ended, or after the wait.
void StopParticipants(int signal, pid_t process, pid_t self) noexcept {
  const int stop = StopSignal(signal);
  bool sent = false;
  for (Participant* entry = g_participants.load(); entry != nullptr; entry = entry->next)
    if (Running(*entry, process, self)) sent |= ::tgkill(process, entry->thread.load(), stop) == 0;
  if (!sent) return;
  timespec start{};
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    bool running = false;
    for (Participant* entry = g_participants.load(); entry != nullptr && !running;
         entry = entry->next)
      running = Running(*entry, process, self);
    if (!running) return;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    if ((now.tv_sec - start.tv_sec) * 1000000000L + (now.tv_nsec - start.tv_nsec) >=
        kStopWaitNanoseconds)
      return;
    const struct timespec pause = {0, kStopPollNanoseconds};
    ::nanosleep(&pause, nullptr);
  }
}

// True when this thread is to run the cleanups: no handler has begun, or
// the one that began is a thread of the process this one was forked from.
bool TakeCleanup(pid_t process, pid_t self) noexcept {
  pid_t cleaner = 0;
  if (g_cleaner.compare_exchange_strong(cleaner, self)) return true;
  return cleaner != self && ::tgkill(process, cleaner, 0) != 0 && errno == ESRCH &&
         g_cleaner.compare_exchange_strong(cleaner, self);
}

// Ends the process by the signal's default action, so that the exit status
// (and a core dump where the signal makes one) stay what they would have
// been.
void Die(int signal) noexcept {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  // Blocked while this handler runs: delivered, with the default action, as
  // it returns. A fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL) that the handler
  // returns to happens again, and then ends the process as well.
  ::raise(signal);
}

// One thread runs the process's cleanups, whichever thread the kernel hands
// a signal to, once the other participants have stopped; a signal that
// comes meanwhile, on any thread, waits in its handler until that thread
// ends the process. The cleanups run stage by stage, then the process ends
// by the first signal. Only async-signal-safe calls.
void CleanUpAndDie(int signal) {
  g_handlersBegun.fetch_add(1);
  const pid_t process = ::getpid();
  const pid_t self = ::gettid();
  if (!TakeCleanup(process, self)) {
    if (g_cleaner.load() == self) return Die(signal);  // never waits for itself
    if (Participant* own = OwnEntry(process, self)) own->stopped.store(true);
    // The fatal signals are blocked while the handler runs: none ends the
    // wait, the cleaner's ends the process.
    for (;;) ::pause();
  }
  StopParticipants(signal, process, self);
  for (int stage = 0; stage < FatalSignalCleanup::kStages; ++stage) {
    for (Slot* slot = g_slots.load(); slot != nullptr; slot = slot->next) {
      if (slot->stage != stage) continue;
      void* context = slot->context.load();
      if (context != nullptr && slot->owner.load() == process) slot->action(context);
    }
  }
  Die(signal);
}

// A stack overflow's SIGSEGV finds no room on the stack that overflowed to
// run the handler: a thread that prepares for cleanups gets a stack of its
// own for the handlers, kept until the thread ends. A thread that has one
// already (a sanitizer's, say) keeps it.
class AlternateStack {
 public:
  AlternateStack() {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0) return;
    const size_t size = std::max<size_t>(size_t{64} * 1024, static_cast<size_t>(SIGSTKSZ));
    memory_ = std::malloc(size);
    if (memory_ == nullptr) return;
    stack_t stack{};
    stack.ss_sp = memory_;
    stack.ss_size = size;
    if (::sigaltstack(&stack, nullptr) != 0) {
      std::free(memory_);
      memory_ = nullptr;
    }
  }
  ~AlternateStack() {
    if (memory_ == nullptr) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    if (::sigaltstack(&off, nullptr) == 0) std::free(memory_);
  }
  AlternateStack(const AlternateStack&) = delete;
  AlternateStack& operator=(const AlternateStack&) = delete;

 private:
  void* memory_ = nullptr;
};

// The entry of a thread that prepares for cleanups, taken back when the
// thread ends. In a child made by fork the thread takes part under its new
// numbers.
class ParticipantEntry {
 public:
  ParticipantEntry() : entry_(Take()) {}
  ~ParticipantEntry() {
    if (entry_ == nullptr) return;
    entry_->stopped.store(false);
    entry_->thread.store(0);
    entry_ = nullptr;  // a cleanup registered later, at exit, takes no part
  }
  ParticipantEntry(const ParticipantEntry&) = delete;
  ParticipantEntry& operator=(const ParticipantEntry&) = delete;

  void Refresh() {
    if (entry_ == nullptr || entry_->process.load() == ::getpid()) return;
    entry_->thread.store(::gettid());
    entry_->process.store(::getpid());
  }

 private:
  static Participant* Take() {
    const pid_t self = ::gettid();
    Participant* entry = g_participants.load();
    for (; entry != nullptr; entry = entry->next) {
      pid_t free = 0;
      if (entry->thread.compare_exchange_strong(free, self)) break;
    }
    if (entry == nullptr) {
      entry = new (std::nothrow) Participant;
      if (entry == nullptr) return nullptr;
      entry->thread.store(self);
      entry->next = g_participants.load();
      while (!g_participants.compare_exchange_weak(entry->next, entry)) {
      }
    }
    entry->process.store(::getpid());
    return entry;
  }

  Participant* entry_;
};

// Installs the handler for every fatal signal whose action is the default:
// a signal the program ignores (SIGHUP under nohup, SIGPIPE ignored by a
// parent) or handles itself is left alone. Run at every Prepare, so a
// signal set back to the default later is covered again.
void InstallHandlers() {
  struct sigaction action {};
  action.sa_handler = &CleanUpAndDie;
  action.sa_mask = FatalSignalCleanup::Signals();
  action.sa_flags = SA_RESTART | SA_ONSTACK;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&action.sa_mask, signal) != 1) continue;
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL)
      ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace

const sigset_t& FatalSignalCleanup::Signals() {
  static const sigset_t set = [] {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : kFatalSignals) sigaddset(&signals, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&signals, signal);
    return signals;
  }();
  return set;
}

void FatalSignalCleanup::Prepare() {
  thread_local const AlternateStack handlerStack;
  thread_local ParticipantEntry participant;
  participant.Refresh();
  InstallHandlers();
}

FatalSignalCleanup::Slot* FatalSignalCleanup::Add(Action action, Stage stage, void* context) {
  Prepare();
  Slot* slot = g_slots.load();
  for (; slot != nullptr; slot = slot->next) {
    if (slot->action != action || slot->stage != stage) continue;
    bool taken = false;
    if (slot->taken.compare_exchange_strong(taken, true)) break;
  }
  if (slot == nullptr) {
    slot = new (std::nothrow) Slot(action, stage);
    if (slot == nullptr) return nullptr;
    slot->next = g_slots.load();
    while (!g_slots.compare_exchange_weak(slot->next, slot)) {
    }
  }
  slot->owner.store(::getpid());
  slot->context.store(context);
  return slot;
}

void* FatalSignalCleanup::Remove(Slot* slot) {
  if (slot == nullptr) return nullptr;
  void* context = slot->context.exchange(nullptr);
  slot->taken.store(false);
  return context;
}

bool FatalSignalCleanup::MayFree() { return g_handlersBegun.load() == 0; }

bool FatalSignalCleanup::EndsTheProcess(int signal) {
  struct sigaction current {};
  if (::sigaction(signal, nullptr, &current) != 0) return false;
  if ((current.sa_flags & SA_SIGINFO) != 0) return false;
  return current.sa_handler == SIG_DFL || current.sa_handler == &CleanUpAndDie;
}

FatalSignalCleanup::Blocked::Blocked() { pthread_sigmask(SIG_BLOCK, &Signals(), &previous_); }

FatalSignalCleanup::Blocked::~Blocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace platform
