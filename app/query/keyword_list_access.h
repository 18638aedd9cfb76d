#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/query/query_list_access.h"

namespace app {

// The query run's view of the main window: KeywordList's rows, StartButton and MainWindow's
// title. Steps reach the window's thread through the list's own delivery.
class KeywordListAccess final : public QueryListAccess {
 public:
  // Told on the window's thread by whatever replaces, adds, removes or renames KeywordList's
  // rows, so that a run going on reads its keywords again.
  void KeywordsChanged() { keywords_version_.fetch_add(1, std::memory_order_release); }
  std::uint64_t KeywordsVersion() override {
    return keywords_version_.load(std::memory_order_acquire);
  }
  bool OnWindowThread(const std::function<void()>& step) override;
  bool PostToWindowThread(std::function<void()> step) override;
  int GetRowCount() override;
  std::string GetKeyword(int row) override;
  void SetCount(int row, std::string_view count, RowOutcome outcome) override;
  void EnsureVisible(int row) override;
  void SetStartEnabled(bool enabled) override;
  void SetTitle(std::u16string_view title) override;
  void SetNotice(std::u16string_view notice) override;
  void SetEngineCount(int row, int engine, std::string_view count, RowOutcome outcome) override;
  // The count cell shows the status word, and an indexed page's title after it, so a copied row
  // carries both.
  void SetPageResult(int row, int engine, RowOutcome outcome, std::string_view title) override;
  void SetEngines(const std::vector<std::pair<std::string, std::string>>& engines) override;

 private:
  std::atomic<std::uint64_t> keywords_version_{0};
};

}  // namespace app
