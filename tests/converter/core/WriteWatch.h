#pragma once
// Plays what happens to an output folder while a file is written into it.
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace ostrel::test {

// Calls act (which must not throw) once, on a thread of its own, when this
// process has a file open inside folder, unless done is set first.
inline std::thread WhenWritingInto(const std::string& folder, std::function<void()> act,
                                   const std::atomic<bool>& done) {
  return std::thread([folder, act, &done] {
    for (std::error_code ec; !done; std::this_thread::yield())  // a closed descriptor: look again
      for (std::filesystem::directory_iterator fd("/proc/self/fd", ec), end; !ec && fd != end;
           fd.increment(ec))
        if (std::filesystem::read_symlink(fd->path(), ec).string().rfind(folder + "/", 0) == 0)
          return act();
  });
}

}  // namespace ostrel::test
