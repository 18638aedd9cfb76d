/*
 * Stores kept pages as compressed files in one folder and bounds the folder's total size. Keep,
 * from any thread, queues a page under mutex_. Work, on the store's own thread, pops each page and
 * writes it outside the lock, records it in held_, then has Prune delete the oldest files until
 * held_bytes_ is within bound_bytes_. held_ and held_bytes_ are touched only by that thread and
 * are filled from the folder by ReadFolder before the first write. The free functions name, write,
 * read and list page files for reparsing as well.
 */
#include "app/pages/page_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/settings/state_folder.h"
#include "platform/os/thread.h"
#include "platform/os/unique_fd.h"

namespace app {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kPageSuffix = ".page.zst";
constexpr std::string_view kPartSuffix = ".part";

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::string Quoted(const fs::path& path) {
  return "\"" + path.string() + "\"";
}

// Writes all of `bytes`, going on after a signal's interruption.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    // EINTR means nothing was written, so the same call is retried; a short write only advances
    // the view.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

fs::path DefaultPagesFolder() {
  return StateFolder() / "pages";
}

// Run 12, row 5, engine "web" gives "12-5-web.page.zst"; the "run-" prefix is what RunPageFiles
// matches on.
std::string KeptPageFileName(std::int64_t run, int row, std::string_view engine) {
  return std::to_string(run) + "-" + std::to_string(row) + "-" + std::string(engine) +
         std::string(kPageSuffix);
}

PageFileWrite WriteKeptPage(const fs::path& folder, const KeptPage& page) {
  if (!MakePrivateFolders(folder)) {
    return {.error = "cannot make the folder " + Quoted(folder) + ": " + std::strerror(errno)};
  }
  const std::string bytes = EncodeKeptPage(page);
  if (bytes.empty())
    return {.error = "the page of row " + std::to_string(page.row) + " cannot be packed"};
  const fs::path path = folder / KeptPageFileName(page.run, page.row, page.engine);
  // Written beside and renamed over: a reader never sees half a page, and a crash leaves at most
  // a part file the store clears away.
  const fs::path part = path.string() + std::string(kPartSuffix);
  {
    // O_NOFOLLOW refuses a symbolic link at the part file's name, 0600 leaves the file to its
    // owner, and the descriptor closes at the end of this block, before the rename.
    const platform::os::UniqueFd fd(
        ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.valid() || !WriteAll(fd.get(), bytes)) {
      const std::string error = std::strerror(errno);
      ::unlink(part.c_str());
      return {.error = "cannot write " + Quoted(part) + ": " + error};
    }
  }
  // rename replaces an existing file of the same name in one step, so asking a row again swaps its
  // page whole.
  if (::rename(part.c_str(), path.c_str()) != 0) {
    const std::string error = std::strerror(errno);
    ::unlink(part.c_str());
    return {.error = "cannot put " + Quoted(path) + " in place: " + error};
  }
  return {.bytes = bytes.size()};
}

KeptPageRead ReadKeptPageFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {.error = Quoted(path) + ": cannot be read"};
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // A negative tellg is a failed seek; the size check bounds the memory taken before any byte is
  // read, e.g. a 70 MiB file is refused against the 64 MiB limit.
  if (size < 0 || static_cast<std::uint64_t>(size) > kMostKeptPageBytes) {
    return {.error = Quoted(path) + ": cannot be read or is too large"};
  }
  in.seekg(0);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (!in.read(bytes.data(), size)) return {.error = Quoted(path) + ": cannot be read"};
  KeptPageRead read = DecodeKeptPage(bytes);
  if (!read.error.empty()) read.error = Quoted(path) + ": " + read.error;
  return read;
}

std::vector<fs::path> RunPageFiles(const fs::path& folder, std::int64_t run) {
  const std::string prefix = std::to_string(run) + "-";
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(prefix) && EndsWith(name, kPageSuffix)) files.push_back(it->path());
  }
  // Sorting paths gives text order, so "12-10-web" comes before "12-2-web".
  std::sort(files.begin(), files.end());
  return files;
}

PageStore::PageStore(PageStoreOptions options)
    : folder_(std::move(options.folder)),
      on_problem_(std::move(options.on_problem)),
      bound_bytes_(options.bound_bytes) {
  thread_ = std::make_unique<platform::os::Thread>([this] { Work(); });
}

PageStore::~PageStore() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  // Work leaves its loop only once ending_ is set and queue_ is empty, so pages queued before
  // destruction are still written.
  thread_.reset();
}

void PageStore::Keep(KeptPage page) {
  const std::uint64_t bytes = page.body.size() + page.headers.size();
  bool tell = false;
  {
    const std::lock_guard lock(mutex_);
    if (bound_bytes_ == 0 || ending_) return;
    // With 60 MiB waiting, a 5 MiB page would make 65 MiB, above kMostQueuedBytes (64 MiB), so it
    // is dropped.
    if (queued_bytes_ + bytes <= kMostQueuedBytes) {
      queued_bytes_ += bytes;
      queue_.push_back(std::move(page));
      changed_.notify_all();
      return;
    }
    // told_ is shared with Write's failure report, so only the first problem of either kind is
    // told.
    tell = !told_;
    told_ = true;
  }
  // Tell runs with the lock released, so on_problem_ may call back into the store without
  // deadlocking.
  if (tell) {
    Tell("the pages folder " + Quoted(folder_) +
         " cannot be written as fast as pages come; some pages are not kept");
  }
}

void PageStore::SetBound(std::uint64_t bytes) {
  {
    const std::lock_guard lock(mutex_);
    bound_bytes_ = bytes;
  }
  changed_.notify_all();
}

void PageStore::Flush() {
  std::unique_lock lock(mutex_);
  // writing_ covers the page Work has popped but not yet written, so an empty queue alone does not
  // end the wait.
  changed_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

void PageStore::Tell(const std::string& line) {
  if (on_problem_) on_problem_(line);
}

void PageStore::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return ending_ || !queue_.empty(); });
    // The queue is empty here only when ending_ is set, so the thread ends only after every queued
    // page is written.
    if (queue_.empty()) return;
    KeptPage page = std::move(queue_.front());
    queue_.pop_front();
    queued_bytes_ -= page.body.size() + page.headers.size();
    writing_ = true;
    lock.unlock();
    Write(page);
    lock.lock();
    writing_ = false;
    changed_.notify_all();
  }
}

// The pages already in the folder, oldest first; part files a crash left are cleared away.
void PageStore::ReadFolder() {
  folder_read_ = true;
  struct Found {
    Held held;
    struct timespec changed;
  };
  std::vector<Found> found;
  std::error_code error;
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    // A part file left by a crash is deleted here; this runs on the store's thread before its
    // first write, so none of this store's own part files is in progress.
    if (EndsWith(name, std::string(kPageSuffix) + std::string(kPartSuffix))) {
      ::unlink(it->path().c_str());
    } else if (EndsWith(name, kPageSuffix)) {
      found.push_back({{name, static_cast<std::uint64_t>(info.st_size)}, info.st_mtim});
    }
  }
  // Modification time orders pages oldest first; equal times fall back to name so the order is
  // stable.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.changed.tv_sec != b.changed.tv_sec) return a.changed.tv_sec < b.changed.tv_sec;
    if (a.changed.tv_nsec != b.changed.tv_nsec) return a.changed.tv_nsec < b.changed.tv_nsec;
    return a.held.name < b.held.name;
  });
  for (Found& page : found) {
    held_bytes_ += page.held.bytes;
    held_.push_back(std::move(page.held));
  }
}

void PageStore::Write(const KeptPage& page) {
  if (!folder_read_) ReadFolder();
  const PageFileWrite written = WriteKeptPage(folder_, page);
  if (!written.error.empty()) {
    bool tell = false;
    {
      const std::lock_guard lock(mutex_);
      tell = !told_;
      told_ = true;
    }
    if (tell) Tell(written.error + "; pages are not kept");
    return;
  }
  const std::string name = KeptPageFileName(page.run, page.row, page.engine);
  // The row's earlier page was replaced: it is no longer the oldest of anything.
  const auto earlier = std::find_if(held_.begin(), held_.end(),
                                    [&name](const Held& held) { return held.name == name; });
  // Without dropping the old entry the same file would be counted twice and later unlinked while
  // current.
  if (earlier != held_.end()) {
    held_bytes_ -= earlier->bytes;
    held_.erase(earlier);
  }
  held_.push_back({name, written.bytes});
  held_bytes_ += written.bytes;
  Prune();
}

void PageStore::Prune() {
  std::uint64_t bound = 0;
  {
    const std::lock_guard lock(mutex_);
    bound = bound_bytes_;
  }
  // The front is oldest, so pages go oldest first; with a 256 MiB bound and 257 MiB held, files
  // leave from the front until at most 256 MiB remain, which may include the page just written.
  while (held_bytes_ > bound && !held_.empty()) {
    ::unlink((folder_ / held_.front().name).c_str());
    held_bytes_ -= held_.front().bytes;
    held_.pop_front();
  }
}

}  // namespace app
