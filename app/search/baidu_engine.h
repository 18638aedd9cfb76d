#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/search/search_address.h"
#include "app/search/search_engine.h"

namespace app {

// Where Baidu sends a client it takes for a robot: its verification service's host, and the
// path its captcha pages live under on any host.
struct BaiduBlockSigns {
  std::string host = "wappass.baidu.com";
  std::string path_prefix = "/static/captcha/";
};

// The Baidu web search: the home page's form values and BAIDUID make the session, the result
// address is the search form's own, and the page's markers (read in code page 936) give the
// count or the security check.
class BaiduEngine final : public SearchEngine {
 public:
  // `home`: the home address without a trailing "/"; `random_number` gives isid's number (1 to
  // 99999) for each session.
  explicit BaiduEngine(std::string home, BaiduBlockSigns signs = {},
                       std::function<int()> random_number = {});

  std::string HomeAddress() const override { return home_; }
  void PrepareSession(const WebResponse& home) override;
  std::string ResultAddress(std::string_view query) override;
  std::function<bool(std::string_view address)> FollowCheck() const override;
  PageReading Classify(const WebResponse& response) const override;

  bool IsBlockSign(std::string_view address) const;
  const SearchState& state() const { return state_; }

 private:
  std::string home_;
  BaiduBlockSigns signs_;
  std::function<int()> random_number_;
  SearchState state_;
};

}  // namespace app
