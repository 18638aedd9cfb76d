#pragma once

#include <string>

namespace app {

// What a query run found for a row; kept in the row's data value.
enum class RowOutcome : int {
  not_queried = 0,
  count_read = 1,
  no_count_marker = 2,
  security_page = 3,
  timed_out = 4,
  no_page = 5,
  blocked = 6,       // the engine sent its verification service instead of a page
  server_error = 7,  // the engine answered with an HTTP error status, never a page
  zero_results = 8,  // the engine's page says it has nothing for the query: the count is 0
  // A row that is a page's address, asked for itself:
  indexed = 9,            // one of the first result items is the page
  not_indexed = 10,       // the items are other pages, or the engine has nothing for it
  unreadable_items = 11,  // a whole page with neither items nor a no-results text
};
inline constexpr RowOutcome kLastRowOutcome = RowOutcome::unreadable_items;

// Whether an outcome is a page's (a row that is a page's address, asked for itself).
inline bool IsPageOutcome(RowOutcome outcome) {
  return outcome == RowOutcome::indexed || outcome == RowOutcome::not_indexed ||
         outcome == RowOutcome::unreadable_items;
}

// What the engine's last answer for a row was, beside its outcome: the HTTP status (0: none
// came) and, when no page came, why ("connection refused", "reset", "timed out", ...).
struct RowAnswer {
  int http_status = 0;
  std::string reason{};
  // A page's address asked for itself and found: the title and the address the engine showed
  // (UTF-8).
  std::string title{};
  std::string shown_address{};
  friend bool operator==(const RowAnswer&, const RowAnswer&) = default;
};

// With several engines a row's data value holds each engine's outcome in four bits of its own,
// the first engine's lowest, so a list of one engine holds the outcome itself.
inline RowOutcome EngineOutcome(int data, int engine) {
  return static_cast<RowOutcome>((static_cast<unsigned>(data) >> (4 * engine)) & 0xFu);
}
inline int WithEngineOutcome(int data, int engine, RowOutcome outcome) {
  const unsigned shift = 4u * static_cast<unsigned>(engine);
  const unsigned kept = static_cast<unsigned>(data) & ~(0xFu << shift);
  return static_cast<int>(kept | (static_cast<unsigned>(outcome) << shift));
}

}  // namespace app
