#pragma once
// Plays what happens to an output folder while a file is written into it.
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace ostrel::test {

// Calls act once, on a thread of its own, when this process has a file open
// inside folder (the work file of a write there), unless done is set first.
// Nothing here throws: act must not either.
inline std::thread WhenWritingInto(const std::string& folder, std::function<void()> act,
                                   const std::atomic<bool>& done) {
  return std::thread([folder, act, &done] {
    for (bool acted = false; !acted && !done; std::this_thread::yield()) {
      std::error_code ec;  // a descriptor closed meanwhile ends the look
      for (std::filesystem::directory_iterator fd("/proc/self/fd", ec), end; !ec && fd != end;
           fd.increment(ec))
        if (std::filesystem::read_symlink(fd->path(), ec).string().rfind(folder + "/", 0) == 0) {
          act();
          acted = true;
          break;
        }
    }
  });
}

}  // namespace ostrel::test
