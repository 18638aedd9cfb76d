#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/search/block_signs.h"
#include "app/search/search_address.h"
#include "app/search/search_engine.h"

namespace app {

// Where Baidu sends a client it takes for a robot: its verification service's host, and the
// path its captcha pages live under on any host.
struct BaiduBlockSigns {
  std::string host = "wappass.baidu.com";
  std::string path_prefix = "/static/captcha/";
};

// What Baidu's pages say, UTF-8 as they come: the texts before the count (tried in order) and
// after it, those of a page with no results, and the security check's texts. Its engine file
// may give others.
struct BaiduMarkers {
  std::vector<std::string> count_before = {">百度为您找到相关结果约", ">百度为您找到相关结果"};
  std::string count_after = "个";
  std::vector<std::string> zero = {"抱歉没有找到与", "很抱歉，没有找到与"};
  std::vector<std::string> security = {"百度安全验证"};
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
  BaiduEngine(std::string home, BlockSigns signs, BaiduMarkers markers,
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
  BlockSigns signs_;
  BaiduMarkers markers_;
  std::function<int()> random_number_;
  SearchState state_;
};

}  // namespace app
