#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/query/adaptive_pace.h"

namespace app {

// The rates each engine's egresses ran at without a block, kept between runs in a small file of
// the state folder (pace.ini beside the journal), one line each:
//
//   ENGINE <tab> EGRESS <tab> REQUESTS_A_SECOND <tab> UNIX_SECONDS_WHEN_LEARNED
//
// The egress is named as a person reads it ("direct", "127.0.0.2:8080", never a password). A
// file that cannot be read as such is ignored with one line on standard error and replaced by
// the next one written. The whole file is written anew (beside it, then renamed over it) with
// the other lines kept, so runs side by side lose at most each other's latest rate.
class PaceMemory {
 public:
  using WallClock = std::chrono::system_clock;
  using Report = std::function<void(const std::string& line)>;

  // `report` hears of a bad file; none: standard error.
  explicit PaceMemory(std::string path, Report report = {});
  // The memory of the state folder.
  static std::string DefaultPath();

  // What an egress learned, with its age at `now`; none when nothing (or a bad file).
  std::optional<LearnedPace> Recall(const std::string& engine, const std::string& egress,
                                    WallClock::time_point now = WallClock::now());
  // Keeps an egress's rate as learned at `now`. False (said once) when it cannot be written.
  bool Keep(const std::string& engine, const std::string& egress, double rate,
            WallClock::time_point now = WallClock::now());

 private:
  struct Entry {
    double rate = 0;
    std::int64_t at = 0;  // Unix seconds
  };
  using Entries = std::map<std::pair<std::string, std::string>, Entry>;
  Entries Read();

  std::string path_;
  Report report_;
  bool told_bad_ = false;
  bool told_unwritable_ = false;
};

// The name an egress is kept under for a proxy as the clients take it: "direct" for none, else
// its address without credentials.
std::string PaceEgressName(const std::string& proxy);

}  // namespace app
