#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/pages/kept_page.h"

namespace platform::os {
class Thread;
}

namespace app {

// Where the pages are kept: `pages/` beside the run journal
// ($XDG_STATE_HOME/shoulu/pages, ~/.local/state/shoulu/pages when that is unset or relative).
std::filesystem::path DefaultPagesFolder();

// "<run>-<row>-<engine>.page.zst": one file a row and engine, so asking a row again replaces
// its page.
std::string KeptPageFileName(std::int64_t run, int row, std::string_view engine);

// Writes a page's file into `folder` (made as needed, its owner's alone), replacing the row's
// earlier one whole. The file's size, or `error` naming what failed.
struct PageFileWrite {
  std::uint64_t bytes = 0;
  std::string error{};
};
PageFileWrite WriteKeptPage(const std::filesystem::path& folder, const KeptPage& page);

// A kept page's file read back; `error` names the file and what is wrong with it.
KeptPageRead ReadKeptPageFile(const std::filesystem::path& path);

// The files of a run's kept pages in `folder`, in name order.
std::vector<std::filesystem::path> RunPageFiles(const std::filesystem::path& folder,
                                                std::int64_t run);

// The bytes pages_kept_mb allows (a megabyte being 2^20 bytes).
inline std::uint64_t PagesBoundBytes(int megabytes) {
  return megabytes > 0 ? static_cast<std::uint64_t>(megabytes) << 20 : 0;
}

struct PageStoreOptions {
  std::filesystem::path folder = DefaultPagesFolder();
  // The most bytes the folder's pages take; beyond it the oldest go. 0 keeps none.
  std::uint64_t bound_bytes = 256u << 20;
  // Told once, on the store's thread, when a page cannot be written (a full disk, a folder that
  // cannot be made); the run goes on without it.
  std::function<void(const std::string& line)> on_problem{};
};

// Keeps pages off the run's way: Keep copies the page into a queue and returns; a thread of the
// store's compresses and writes each, then takes the oldest files away until the folder is within
// its bound again. Pages beyond kMostQueuedBytes waiting are not kept (said once). Every member
// may be called from any thread.
class PageStore {
 public:
  explicit PageStore(PageStoreOptions options);
  // Writes every page still queued, then ends the store's thread.
  ~PageStore();
  PageStore(const PageStore&) = delete;
  PageStore& operator=(const PageStore&) = delete;

  void Keep(KeptPage page);
  void SetBound(std::uint64_t bytes);
  // Waits until every page given so far is written or given up.
  void Flush();

  static constexpr std::uint64_t kMostQueuedBytes = 64u << 20;

 private:
  struct Held {
    std::string name;
    std::uint64_t bytes = 0;
  };
  void Work();
  void Write(const KeptPage& page);
  void ReadFolder();
  void Prune();
  void Tell(const std::string& line);

  const std::filesystem::path folder_;
  std::function<void(const std::string&)> on_problem_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<KeptPage> queue_;
  std::uint64_t queued_bytes_ = 0;
  std::uint64_t bound_bytes_;
  bool writing_ = false;
  bool ending_ = false;
  bool told_ = false;

  // The store's thread's alone: the folder's pages oldest first, and their bytes.
  bool folder_read_ = false;
  std::deque<Held> held_;
  std::uint64_t held_bytes_ = 0;

  std::unique_ptr<platform::os::Thread> thread_;
};

}  // namespace app
