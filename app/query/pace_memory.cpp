/*
 * Keeps learned request rates per engine and egress in a tab-separated text file, which is always
 * read whole and written whole under one process-wide mutex. Recall and Keep both take the lock
 * and call Read to parse the entire file into a map keyed by engine and egress. Recall then looks
 * one key up, while Keep replaces one entry and writes every line back. A file that fails to parse
 * counts as empty, so the next Keep overwrites it. Each kind of trouble is reported through
 * report_ only the first time for each object.
 */
#include "app/query/pace_memory.h"

#include <glib.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "app/settings/state_folder.h"

namespace app {
namespace {

// A rate learned is a few kilobytes at most, however many egresses: more is not this file.
constexpr std::size_t kMostBytes = 1 << 20;

// Every memory of the process reads, changes and writes its file under this lock, so two
// egresses keeping their rates at once do not lose one of them.
std::mutex& FileLock() {
  // A function-local static is built once, on first use and without a race, and is shared by every
  // PaceMemory in the process.
  static std::mutex lock;
  return lock;
}

// Tabs and line ends would split a line of the file.
std::string OneField(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars alone would accept a leading number followed by other text; requiring the end to
  // reach the text's end rejects "1.5x", and the empty check rejects an empty field.
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

}  // namespace

PaceMemory::PaceMemory(std::string path, Report report)
    : path_(std::move(path)), report_(std::move(report)) {
  if (!report_) {
    report_ = [](const std::string& line) { std::fprintf(stderr, "shoulu: %s\n", line.c_str()); };
  }
}

std::string PaceMemory::DefaultPath() {
  return (StateFolder() / "pace.ini").string();
}

PaceMemory::Entries PaceMemory::Read() {
  Entries entries;
  gchar* raw = nullptr;
  gsize length = 0;
  // A missing or unreadable file gives no entries and no report, since a first run has nothing
  // learned yet.
  if (!g_file_get_contents(path_.c_str(), &raw, &length, nullptr)) return entries;
  const std::string text(raw, length);
  g_free(raw);
  const auto bad = [&](const std::string& why) {
    // The report is made once per object; every later Read of a file that is still bad returns
    // empty without a word.
    if (!told_bad_) report_(path_ + ": " + why + "; the learned pace starts afresh");
    told_bad_ = true;
    return Entries{};
  };
  if (text.size() > kMostBytes) return bad("larger than a pace file is");
  int number = 0;
  for (std::string_view rest = text; !rest.empty();) {
    ++number;
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    // Empty lines and lines starting with # are skipped, so the header line that Keep writes is
    // never taken for an entry.
    if (line.empty() || line.front() == '#') continue;
    std::string_view fields[4];
    std::string_view left = line;
    int count = 0;
    // At most four fields are split off. Text left after a fourth tab leaves `left` non-empty, and
    // fewer fields leave count below 4; both fail the check below.
    for (; count < 4 && !left.empty(); ++count) {
      const std::size_t tab = left.find('\t');
      fields[count] = left.substr(0, tab);
      left = tab == std::string_view::npos ? std::string_view{} : left.substr(tab + 1);
    }
    Entry entry;
    // The rate must be finite and above zero; the time may be any integer.
    if (count != 4 || !left.empty() || fields[0].empty() || fields[1].empty() ||
        !ParseNumber(fields[2], entry.rate) || !std::isfinite(entry.rate) || entry.rate <= 0 ||
        !ParseNumber(fields[3], entry.at)) {
      return bad("line " + std::to_string(number) +
                 " is not ENGINE, EGRESS, REQUESTS_A_SECOND and UNIX_SECONDS apart by tabs");
    }
    // A later line with the same engine and egress replaces the earlier one.
    entries[{std::string(fields[0]), std::string(fields[1])}] = entry;
  }
  return entries;
}

std::optional<LearnedPace> PaceMemory::Recall(const std::string& engine, const std::string& egress,
                                              WallClock::time_point now) {
  std::lock_guard lock(FileLock());
  const Entries entries = Read();
  // The key goes through OneField just as Keep stores it, so a name holding a tab still finds its
  // entry.
  const auto found = entries.find({OneField(engine), OneField(egress)});
  if (found == entries.end()) return std::nullopt;
  const std::int64_t now_s =
      std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  // A time ahead of the clock is as fresh as now.
  return LearnedPace{
      .rate = found->second.rate,
      .age = std::chrono::seconds(std::max<std::int64_t>(0, now_s - found->second.at))};
}

bool PaceMemory::Keep(const std::string& engine, const std::string& egress, double rate,
                      WallClock::time_point now) {
  // The negated comparison also turns away NaN, for which rate > 0 is false.
  if (!(rate > 0) || !std::isfinite(rate)) return false;
  std::lock_guard lock(FileLock());
  Entries entries = Read();
  entries[{OneField(engine), OneField(egress)}] =
      Entry{.rate = rate,
            .at = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count()};
  std::string text =
      "# shoulu's learned pace: engine, egress, requests a second, when (Unix seconds)\n";
  for (const auto& [key, entry] : entries) {
    char number[64];
    // Rates are written with three decimals, so 0.3333 requests a second is kept as 0.333.
    std::snprintf(number, sizeof number, "%.3f\t%lld", entry.rate,
                  static_cast<long long>(entry.at));
    text += key.first + "\t" + key.second + "\t" + number + "\n";
  }
  gchar* folder = g_path_get_dirname(path_.c_str());
  // The folder is made for the owner only (0700). When it cannot be made, the write is skipped and
  // the report says "no folder".
  const bool made = g_mkdir_with_parents(folder, 0700) == 0;
  g_free(folder);
  GError* error = nullptr;
  // Written beside the file and renamed over it: a reader never sees half of it.
  if (made &&
      g_file_set_contents(path_.c_str(), text.data(), static_cast<gssize>(text.size()), &error)) {
    return true;
  }
  if (!told_unwritable_) {
    report_(path_ + ": cannot be written (" + (error ? error->message : "no folder") +
            "); the learned pace is not kept");
  }
  // The flag is set whether or not this call made the report, so later failures stay quiet.
  told_unwritable_ = true;
  if (error) g_error_free(error);
  return false;
}

std::string PaceEgressName(const std::string& proxy) {
  if (proxy.empty()) return "direct";
  std::string_view address = proxy;
  std::string name;
  if (const std::size_t scheme_end = address.find("://"); scheme_end != std::string_view::npos) {
    name = std::string(address.substr(0, scheme_end + 3));
    address.remove_prefix(scheme_end + 3);
  }
  // Credentials stay out of the file.
  if (const std::size_t at = address.rfind('@'); at != std::string_view::npos) {
    address.remove_prefix(at + 1);
  }
  return name + std::string(address);
}

}  // namespace app
