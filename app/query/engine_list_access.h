#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "app/query/query_list_access.h"

namespace app {

// One engine's view of the list in a run of several engines: everything as the list is, but
// the counts it writes go to that engine's column and its part of the row's data value.
class EngineListAccess final : public QueryListAccess {
 public:
  EngineListAccess(QueryListAccess& list, int engine) : list_(list), engine_(engine) {}

  bool OnWindowThread(const std::function<void()>& step) override {
    return list_.OnWindowThread(step);
  }
  bool PostToWindowThread(std::function<void()> step) override {
    return list_.PostToWindowThread(std::move(step));
  }
  std::uint64_t KeywordsVersion() override { return list_.KeywordsVersion(); }
  int GetRowCount() override { return list_.GetRowCount(); }
  std::string GetKeyword(int row) override { return list_.GetKeyword(row); }
  void SetCount(int row, std::string_view count, RowOutcome outcome) override {
    list_.SetEngineCount(row, engine_, count, outcome);
  }
  void SetPageResult(int row, int, RowOutcome outcome, std::string_view title) override {
    list_.SetPageResult(row, engine_, outcome, title);
  }
  void EnsureVisible(int row) override { list_.EnsureVisible(row); }
  void SetStartEnabled(bool enabled) override { list_.SetStartEnabled(enabled); }
  void SetTitle(std::u16string_view title) override { list_.SetTitle(title); }
  void SetNotice(std::u16string_view notice) override { list_.SetNotice(notice); }

 private:
  QueryListAccess& list_;
  int engine_;
};

}  // namespace app
