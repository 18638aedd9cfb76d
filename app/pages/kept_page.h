#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/query/row_outcome.h"

namespace app {

// A result page as it was kept: where it came from, what the run read in it then, and the
// answer itself, so it can be read again later without asking the engine.
struct KeptPage {
  std::int64_t run = 0;  // the journal's run
  int row = 0;           // the run's row, from 1
  std::string engine{};  // the engine's name
  std::string asked_address{};
  std::string final_address{};
  std::vector<std::string> redirects{};  // every redirect's target in order
  int http_status = 0;
  std::int64_t answered_unix_ms = 0;
  // What the row holds from this page: its outcome and count (code page 936), so a row asked
  // again since is told from one this page still stands for.
  RowOutcome outcome = RowOutcome::not_queried;
  std::string count{};
  std::string headers{};  // the answer's header lines
  std::string body{};     // as received
  friend bool operator==(const KeptPage&, const KeptPage&) = default;
};

// The largest page a kept file may unpack to; a file that says more is taken as damaged.
inline constexpr std::size_t kMostKeptPageBytes = 64u << 20;

// A kept page as the bytes of its file: a short magic, then one zstd frame of the fields.
std::string EncodeKeptPage(const KeptPage& page);

// The page in a file's bytes, or `error` saying what is wrong with them (not a kept page, cut
// short, damaged).
struct KeptPageRead {
  std::optional<KeptPage> page{};
  std::string error{};
};
KeptPageRead DecodeKeptPage(std::string_view bytes);

}  // namespace app
