#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/query/query_list_access.h"
#include "platform/os/desktop.h"

namespace app::testing_support {

// The keyword list, start button and title of a window, as plain values on the thread that
// makes it (the test's window thread). Steps from other threads come as sent messages to a
// window of that thread, handled while the test pumps, as the real window's delivery does.
// Every call is logged.
class FakeKeywordList : public QueryListAccess {
 public:
  struct Row {
    std::string keyword;  // code page 936
    std::string count;
    RowOutcome outcome = RowOutcome::not_queried;
    // The second and later engines' results, by engine (from 1).
    std::map<int, std::string> engine_count{};
    std::map<int, RowOutcome> engine_outcome{};
  };

  explicit FakeKeywordList(platform::os::Desktop& desktop);
  ~FakeKeywordList() override;

  // Rows with these keywords (UTF-8), as an import makes them.
  void Import(const std::vector<std::string>& keywords);
  // The window goes: later steps do not run.
  void CloseWindow();

  bool OnWindowThread(const std::function<void()>& step) override;
  bool PostToWindowThread(std::function<void()> step) override;
  std::uint64_t KeywordsVersion() override { return keywords_version_.load(); }
  int GetRowCount() override;
  std::string GetKeyword(int row) override;
  void SetCount(int row, std::string_view count, RowOutcome outcome) override;
  void EnsureVisible(int row) override;
  void SetStartEnabled(bool enabled) override;
  void SetTitle(std::u16string_view title) override;
  void SetNotice(std::u16string_view notice) override;
  void SetEngineCount(int row, int engine, std::string_view count, RowOutcome outcome) override;
  void SetEngines(const std::vector<std::pair<std::string, std::string>>& engines) override;

  std::vector<Row> rows;
  bool start_enabled = true;
  std::u16string title;
  std::vector<std::u16string> titles;  // every title set, in order
  std::u16string notice;
  std::vector<std::string> engines;  // the names of the last run's engines
  std::vector<std::string> calls;    // "SetCount 2 1234 1", "EnsureVisible 2", "Start 1", ...
  int steps = 0;                     // steps run, posted ones included
  // A person acting on the window right after a step, before the window's next message.
  std::function<void()> after_step;

 private:
  void RunStep(const std::function<void()>& step);

  platform::os::Desktop& desktop_;
  platform::os::Window window_;
  std::atomic<std::uint64_t> keywords_version_{0};
};

}  // namespace app::testing_support
