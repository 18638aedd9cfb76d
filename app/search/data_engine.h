#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/search/block_signs.h"
#include "app/search/engine_description.h"
#include "app/search/result_count.h"
#include "app/search/search_engine.h"

namespace app {

// An engine its file describes entirely: the result address is the file's with the query put
// in, the count is the number between the file's texts, and a redirect to one of its block
// signs or a page holding one of its block texts is a block. A session is its home page's
// cookies, nothing more.
class DataEngine final : public SearchEngine {
 public:
  explicit DataEngine(EngineDescription description);

  std::string HomeAddress() const override { return description_.home; }
  void PrepareSession(const WebResponse&) override {}
  std::string ResultAddress(std::string_view query) override;
  std::function<bool(std::string_view address)> FollowCheck() const override;
  PageReading Classify(const WebResponse& response) const override;
  std::string RequestHeaders() const override;

 private:
  EngineDescription description_;
  BlockSigns signs_;
};

}  // namespace app
