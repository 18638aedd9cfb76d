#include "app/cli/cli_progress.h"

#include "app/journal/journal.h"
#include "app/keywords/export_cells.h"
#include "app/keywords/export_jsonl.h"

namespace app::cli {
namespace {

using std::chrono::duration;
using std::chrono::steady_clock;

// Redraws of the bar a second at most; the terminal need not see every row.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

std::string Clock(double seconds) {
  const long total = seconds < 0 ? 0 : static_cast<long>(seconds + 0.5);
  char text[32];
  if (total >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  }
  return text;
}

std::string Counts(const std::map<RowOutcome, int>& by_outcome, const char* separator) {
  std::string text;
  for (const auto& [outcome, count] : by_outcome) {
    if (!text.empty()) text += separator;
    text += OutcomeWord(outcome);
    text += ' ';
    text += std::to_string(count);
  }
  return text;
}

// What went wrong with a failed result, as the summary counts it: why no answer came, or the
// HTTP status of the answer; empty for a result that did not fail or says nothing.
std::string FailureKind(const ExportRow& row) {
  if (!IsFailedOutcome(row.outcome)) return {};
  if (!row.answer.reason.empty()) return row.answer.reason;
  const int status = row.answer.http_status;
  if (status != 0 && (status < 200 || status > 299)) return "HTTP " + std::to_string(status);
  return {};
}

std::string KindCounts(const std::map<std::string, int>& by_kind, bool json) {
  std::string text;
  for (const auto& [kind, count] : by_kind) {
    if (!text.empty()) text += json ? "," : ", ";
    text += json ? JsonString(kind) + ":" : kind + " ";
    text += std::to_string(count);
  }
  return json ? "{" + text + "}" : text;
}

std::string CountsJson(const std::map<RowOutcome, int>& by_outcome) {
  std::string text = "{";
  for (const auto& [outcome, count] : by_outcome) {
    if (text.size() > 1) text += ',';
    text += '"';
    text += OutcomeWord(outcome);
    text += "\":" + std::to_string(count);
  }
  return text + "}";
}

}  // namespace

ProgressView ResolveProgressView(ProgressMode mode, bool quiet, bool error_is_terminal) {
  if (quiet) return ProgressView::none;
  switch (mode) {
    case ProgressMode::automatic:
      return error_is_terminal ? ProgressView::bar : ProgressView::summary;
    case ProgressMode::bar:
      return ProgressView::bar;
    case ProgressMode::jsonl:
      return ProgressView::jsonl;
    case ProgressMode::none:
      return ProgressView::none;
  }
  return ProgressView::none;
}

ProgressReport::ProgressReport(ProgressView view, int total, std::FILE* out, Now now)
    : view_(view), total_(total), out_(out), now_(std::move(now)), start_(now_()) {}

int ProgressReport::done() const {
  std::lock_guard lock(mu_);
  return done_;
}

void ProgressReport::Emit(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), out_);
  std::fflush(out_);
}

std::string ProgressReport::BarLine() const {
  const double elapsed = duration<double>(now_() - start_).count();
  const double rate = elapsed > 0 ? done_ / elapsed : 0;
  char head[96];
  std::snprintf(head, sizeof head, "%d/%d %3d%% %.1f/s", done_, total_,
                total_ > 0 ? done_ * 100 / total_ : 100, rate);
  std::string line = head;
  if (rate > 0) line += " " + Clock((total_ - done_) / rate) + " left";
  if (!by_outcome_.empty()) line += "  " + Counts(by_outcome_, " · ");
  if (egresses_) {
    line += "  egresses " + std::to_string(egresses_->working) + " working · " +
            std::to_string(egresses_->cooling) + " cooling · " +
            std::to_string(egresses_->retired) + " retired";
  }
  if (!pace_.empty()) {
    int per_minute = 0;
    for (const auto& [egress, rows] : pace_) per_minute += rows;
    line += "  pace " + std::to_string(per_minute) + " rows/min";
  }
  if (cooldown_until_) {
    line += "  cool-down " + Clock(duration<double>(*cooldown_until_ - now_()).count());
  }
  return line;
}

std::string ProgressReport::SummaryLine(int exit_status, const std::string& shares) const {
  const double elapsed = duration<double>(now_() - start_).count();
  char head[128];
  std::snprintf(head, sizeof head, "shoulu: %d of %d %s in %.1f s", done_, total_,
                step_name_.c_str(), elapsed);
  std::string line = head;
  if (!by_outcome_.empty()) line += ": " + Counts(by_outcome_, ", ");
  if (!by_kind_.empty()) line += "; failures: " + KindCounts(by_kind_, false);
  if (!shares.empty()) line += "; " + shares;
  if (exit_status == kExitInterrupted) line += " (interrupted)";
  if (exit_status == kExitHalted) line += " (halted)";
  return line + "\n";
}

void ProgressReport::Draw(bool force) {
  if (view_ != ProgressView::bar) return;
  const steady_clock::time_point now = now_();
  if (!force && drawn_at_ && now - *drawn_at_ < kRedrawInterval) return;
  drawn_at_ = now;
  bar_shown_ = true;
  Emit("\r\x1b[K" + BarLine());
}

void ProgressReport::EndBar() {
  std::lock_guard lock(mu_);
  if (!bar_shown_) return;
  Draw(true);
  Emit("\n");
  bar_shown_ = false;
}

void ProgressReport::Tick() {
  std::lock_guard lock(mu_);
  Draw(false);
}

void ProgressReport::Handle(const ProgressEvent& event) {
  std::lock_guard lock(mu_);
  if (const auto* row = std::get_if<RowDone>(&event)) {
    std::optional<Told>* told = nullptr;
    if (row->place && *row->place >= 0 && *row->place < total_) {
      places_.resize(static_cast<std::size_t>(total_));
      told = &places_[static_cast<std::size_t>(*row->place)];
    }
    if (told != nullptr && *told) {
      if (--by_outcome_[(*told)->outcome] == 0) by_outcome_.erase((*told)->outcome);
      if (!(*told)->kind.empty() && --by_kind_[(*told)->kind] == 0) by_kind_.erase((*told)->kind);
    } else {
      ++done_;
    }
    std::string kind = FailureKind(row->row);
    ++by_outcome_[row->row.outcome];
    if (!kind.empty()) ++by_kind_[kind];
    if (told != nullptr) *told = Told{.outcome = row->row.outcome, .kind = std::move(kind)};
    if (view_ == ProgressView::jsonl) {
      const std::string line = JsonlLine(row->row);
      Emit("{\"event\":\"row\",\"done\":" + std::to_string(done_) +
           ",\"total\":" + std::to_string(total_) + "," + line.substr(1));
    }
    Draw(done_ == total_);
  } else if (const auto* cooldown = std::get_if<CooldownStarted>(&event)) {
    cooldown_until_ = now_() + cooldown->length;
    if (view_ == ProgressView::jsonl) {
      char text[96];
      std::snprintf(text, sizeof text, "{\"event\":\"cooldown_started\",\"seconds\":%.3f}\n",
                    duration<double>(cooldown->length).count());
      Emit(text);
    }
    Draw(true);
  } else if (std::holds_alternative<CooldownEnded>(event)) {
    cooldown_until_.reset();
    if (view_ == ProgressView::jsonl) Emit("{\"event\":\"cooldown_ended\"}\n");
    Draw(true);
  } else if (const auto* egresses = std::get_if<EgressesChanged>(&event)) {
    egresses_ = *egresses;
    if (view_ == ProgressView::jsonl) {
      Emit("{\"event\":\"egresses\",\"working\":" + std::to_string(egresses->working) +
           ",\"cooling\":" + std::to_string(egresses->cooling) +
           ",\"retired\":" + std::to_string(egresses->retired) + "}\n");
    }
    Draw(false);
  } else if (const auto* pace = std::get_if<PaceChanged>(&event)) {
    pace_[{pace->engine, pace->egress}] = pace->rows_per_minute;
    if (view_ == ProgressView::jsonl) {
      Emit("{\"event\":\"pace\",\"engine\":" + JsonString(pace->engine) +
           ",\"egress\":" + JsonString(pace->egress) +
           ",\"rows_per_minute\":" + std::to_string(pace->rows_per_minute) + "}\n");
    }
    Draw(false);
  } else if (const auto* halted = std::get_if<Halted>(&event)) {
    // The one place a halt is said; even a quiet run says it, as it says any error.
    if (view_ == ProgressView::jsonl) {
      Emit("{\"event\":\"halted\",\"reason\":" + JsonString(halted->reason) + "}\n");
    } else {
      if (bar_shown_) Emit("\n");
      bar_shown_ = false;
      Emit("shoulu: the run halted: " + halted->reason + "\n");
    }
  } else if (const auto* changed = std::get_if<LayoutChanged>(&event)) {
    // Said as a halt is, even by a quiet run: every row after it would be unreadable too.
    if (view_ == ProgressView::jsonl) {
      Emit("{\"event\":\"layout_changed\",\"engine\":" + JsonString(changed->engine) +
           ",\"reason\":" + JsonString(changed->reason) + "}\n");
    } else {
      if (bar_shown_) Emit("\n");
      bar_shown_ = false;
      Emit("shoulu: " + changed->reason + ": its pages show neither a count nor a no-results " +
           "text its engine file knows; mend the file's markers, then --resume\n");
    }
  } else if (const auto* finished = std::get_if<Finished>(&event)) {
    if (view_ == ProgressView::jsonl) {
      Emit("{\"event\":\"finished\",\"done\":" + std::to_string(done_) +
           ",\"total\":" + std::to_string(total_) + ",\"counts\":" + CountsJson(by_outcome_) +
           ",\"failures\":" + KindCounts(by_kind_, true) +
           (finished->shares.empty() ? "" : ",\"shares\":" + JsonString(finished->shares)) +
           ",\"exit\":" + std::to_string(finished->exit_status) + "}\n");
    } else if (view_ == ProgressView::bar || view_ == ProgressView::summary) {
      if (bar_shown_) {
        Draw(true);
        Emit("\n");
      }
      Emit(SummaryLine(finished->exit_status, finished->shares));
    }
  }
}

}  // namespace app::cli
