#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/query/query_list_access.h"

namespace app {

// The query run's view of the main window: KeywordList's rows, StartButton and MainWindow's
// title. Steps reach the window's thread through the list's own delivery.
class KeywordListAccess final : public QueryListAccess {
 public:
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
  void SetEngines(const std::vector<std::pair<std::string, std::string>>& engines) override;
};

}  // namespace app
