#include "fake_keyword_list.h"

#include <memory>

#include "platform/os/messages.h"
#include "platform/os/window_styles.h"
#include "web/code_page_text.h"

namespace app::testing_support {
namespace {

namespace os = platform::os;

constexpr std::uint32_t kRunStep = os::WM_USER + 77;
constexpr std::uint32_t kRunPostedStep = os::WM_USER + 78;

// A posted step's own copy, freed when it ran or when its message is dropped.
void ReleasePostedStep(os::WPARAM, os::LPARAM step) {
  const std::unique_ptr<std::function<void()>> dropped(
      reinterpret_cast<std::function<void()>*>(step));
}
constexpr char kClassName[] = "fake_keyword_list";

}  // namespace

FakeKeywordList::FakeKeywordList(os::Desktop& desktop) : desktop_(desktop) {
  desktop_.register_class(os::WindowClass{
      .name = kClassName,
      .procedure = [this](os::Window w, std::uint32_t m, os::WPARAM wp,
                          os::LPARAM lp) -> os::LRESULT {
        if (m == kRunStep) {
          (*reinterpret_cast<const std::function<void()>*>(lp))();
          return 1;
        }
        if (m == kRunPostedStep) {
          const std::unique_ptr<std::function<void()>> step(
              reinterpret_cast<std::function<void()>*>(lp));
          RunStep(*step);
          return 1;
        }
        return desktop_.def_window_proc(w, m, wp, lp);
      },
  });
  window_ = desktop_.create_window(os::CreateWindowParams{
      .class_name = kClassName, .style = os::WS_POPUP, .size = os::Size{10, 10}});
}

FakeKeywordList::~FakeKeywordList() {
  CloseWindow();
  desktop_.unregister_class(kClassName);
}

void FakeKeywordList::Import(const std::vector<std::string>& keywords) {
  rows.clear();
  for (const std::string& keyword : keywords)
    rows.push_back(Row{.keyword = web::Utf8ToGbk(keyword), .count = {}});
  keywords_version_.fetch_add(1);
  calls.push_back("Import");
}

void FakeKeywordList::CloseWindow() {
  if (desktop_.is_window(window_)) desktop_.destroy_window(window_);
}

void FakeKeywordList::RunStep(const std::function<void()>& step) {
  ++steps;
  step();
  if (after_step) after_step();
}

bool FakeKeywordList::OnWindowThread(const std::function<void()>& step) {
  const std::function<void()> counted = [&] { RunStep(step); };
  if (desktop_.is_own_window(window_)) {
    counted();
    return true;
  }
  return desktop_.send_message(window_, kRunStep, 0, reinterpret_cast<os::LPARAM>(&counted)) == 1;
}

bool FakeKeywordList::PostToWindowThread(std::function<void()> step) {
  auto copy = std::make_unique<std::function<void()>>(std::move(step));
  if (!desktop_.post_message(window_, kRunPostedStep, 0, reinterpret_cast<os::LPARAM>(copy.get()),
                             ReleasePostedStep)) {
    return false;
  }
  copy.release();
  return true;
}

int FakeKeywordList::GetRowCount() {
  return static_cast<int>(rows.size());
}

std::string FakeKeywordList::GetKeyword(int row) {
  if (row < 1 || row > GetRowCount()) return {};
  return rows[row - 1].keyword;
}

void FakeKeywordList::SetCount(int row, std::string_view count, RowOutcome outcome) {
  calls.push_back("SetCount " + std::to_string(row) + " " + std::string(count) + " " +
                  std::to_string(static_cast<int>(outcome)));
  if (row >= 1 && row <= GetRowCount()) {
    rows[row - 1].count = count;
    rows[row - 1].outcome = outcome;
  }
}

void FakeKeywordList::SetEngineCount(int row, int engine, std::string_view count,
                                     RowOutcome outcome) {
  if (engine == 0) return SetCount(row, count, outcome);
  calls.push_back("SetEngineCount " + std::to_string(engine) + " " + std::to_string(row) + " " +
                  std::string(count) + " " + std::to_string(static_cast<int>(outcome)));
  if (row >= 1 && row <= GetRowCount()) {
    rows[row - 1].engine_count[engine] = count;
    rows[row - 1].engine_outcome[engine] = outcome;
  }
}

void FakeKeywordList::SetEngines(const std::vector<std::pair<std::string, std::string>>& named) {
  engines.clear();
  for (const auto& [name, title] : named) engines.push_back(name);
}

void FakeKeywordList::EnsureVisible(int row) {
  calls.push_back("EnsureVisible " + std::to_string(row));
}

void FakeKeywordList::SetStartEnabled(bool enabled) {
  calls.push_back(std::string("Start ") + (enabled ? "1" : "0"));
  start_enabled = enabled;
}

void FakeKeywordList::SetTitle(std::u16string_view new_title) {
  title = new_title;
  titles.emplace_back(new_title);
}

void FakeKeywordList::SetNotice(std::u16string_view text) {
  notice = text;
}

}  // namespace app::testing_support
