#include "query_fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "web/pump_wait.h"

namespace app::testing_support {
namespace {

using test_support::RecordedRequest;
using test_support::ScriptedResponse;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string CountPage(std::string_view count, bool about) {
  return "<html><body><span class=\"nums_text\">百度为您找到相关结果" +
         std::string(about ? "约" : "") + std::string(count) + "个</span></body></html>";
}

std::string SecurityPage() {
  return "<html><head><title>百度安全验证</title></head><body>请完成下方验证</body></html>";
}

std::string QueryParameter(std::string_view target, std::string_view name) {
  const std::string key = "&" + std::string(name) + "=";
  std::size_t at = target.find(key);
  if (at == std::string_view::npos) return {};
  at += key.size();
  const std::string_view raw = target.substr(at, target.find('&', at) - at);
  std::string decoded;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '%' && i + 2 < raw.size() && HexValue(raw[i + 1]) >= 0 &&
        HexValue(raw[i + 2]) >= 0) {
      decoded += static_cast<char>(HexValue(raw[i + 1]) * 16 + HexValue(raw[i + 2]));
      i += 2;
    } else {
      decoded += raw[i];
    }
  }
  return decoded;
}

std::string UseLocalEngine(const test_support::HttpTestServer& engine) {
  char path[] = "/tmp/shoulu-query-ca-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  close(fd);
  std::ofstream(path) << engine.AuthorityPem();
  setenv("SHOULU_SEARCH_HOME", engine.BaseUrl().c_str(), 1);
  setenv("SHOULU_EXTRA_CA", path, 1);
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy",
                           "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
    unsetenv(name);
  }
  return path;
}

void QueryTest::SetUp() {
  ASSERT_TRUE(engine.Running());
  authority_file_ = UseLocalEngine(engine);
  ASSERT_FALSE(authority_file_.empty());
  char folder[] = "/tmp/shoulu-query-config-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  config_folder_ = folder;
  setenv("XDG_CONFIG_HOME", folder, 1);
  ScriptedResponse home = ScriptedResponse::Text(
      std::string("<form><input type=hidden name=\"rsv_pq\" value=\"") + kRsvPq +
      "\"><input type=hidden name=\"rsv_t\" value=\"" + kRsvT + "\"></form>");
  home.header_lines = {"Set-Cookie: BAIDUID=" + std::string(kBaiduId) + ":FG=1; path=/",
                       "Set-Cookie: BIDUPSID=77; path=/"};
  engine.On("/", home);
  engine.SetFallback([this](const RecordedRequest& request) {
    if (request.Path() != "/s") return ScriptedResponse::Text("not found", 404);
    const std::string keyword = QueryParameter(request.Target(), "wd");
    Script script;
    int nth = 0;
    {
      std::lock_guard lock(script_mutex_);
      script = script_;
      nth = asked_[keyword]++;
    }
    return script ? script(keyword, nth) : ScriptedResponse::Text(CountPage("1"));
  });
  controller = std::make_unique<QueryRunController>(desktop, list);
}

void QueryTest::TearDown() {
  controller.reset();
  engine.Stop();
  if (!authority_file_.empty()) unlink(authority_file_.c_str());
  unsetenv("SHOULU_SEARCH_HOME");
  unsetenv("SHOULU_EXTRA_CA");
  unsetenv("XDG_CONFIG_HOME");
  if (!config_folder_.empty()) std::filesystem::remove_all(config_folder_);
}

std::string QueryTest::SettingsPath() const {
  return config_folder_ + "/shoulu/shoulu.ini";
}

void QueryTest::WriteSettings(std::string_view text) {
  std::filesystem::create_directories(config_folder_ + "/shoulu");
  std::ofstream(SettingsPath(), std::ios::binary) << text;
}

void QueryTest::AnswerResults(Script script) {
  std::lock_guard lock(script_mutex_);
  script_ = std::move(script);
}

bool QueryTest::PumpUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    web::DispatchPendingMessages(desktop);
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

bool QueryTest::PumpUntilIdle() {
  return PumpUntil([&] { return !controller->Running() && controller->WorkersAlive() == 0; });
}

std::vector<test_support::RecordedRequest> QueryTest::Requests(std::string_view path) const {
  std::vector<RecordedRequest> matching;
  for (const RecordedRequest& request : engine.Requests()) {
    if (request.Path() == path) matching.push_back(request);
  }
  return matching;
}

std::vector<std::string> QueryTest::AskedKeywords() const {
  std::vector<std::string> keywords;
  for (const RecordedRequest& request : Requests("/s")) {
    keywords.push_back(QueryParameter(request.Target(), "wd"));
  }
  return keywords;
}

}  // namespace app::testing_support
