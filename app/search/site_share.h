#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// One site's share of pages indexed by one engine (收录率): of its pages the engine answered
// for (已收录 or 未收录), how many it has. Pages it could not be asked about or whose result
// page could not be read are not counted.
struct SiteShare {
  std::string site{};          // SiteOf the pages' addresses
  std::string engine_title{};  // UTF-8
  int checked = 0;
  int indexed = 0;
  double Share() const { return checked > 0 ? static_cast<double>(indexed) / checked : 0; }
  friend bool operator==(const SiteShare&, const SiteShare&) = default;
};

// Adds the shares up as results come: the sites in the order their first result comes, each
// site's engines in the order theirs do.
class SiteShareTally {
 public:
  // A result of the page at `address` (UTF-8) from the engine titled `engine_title`: whether it
  // is indexed, none when that is not known. An address that is no page's is left out.
  void Add(std::string_view address, std::string_view engine_title, std::optional<bool> indexed);
  const std::vector<SiteShare>& shares() const { return shares_; }

 private:
  std::vector<SiteShare> shares_;
};

// The shares in one line (UTF-8): "收录率 a.com 百度 2/3 66.7%, b.org 百度 0/1 0.0%"; empty when
// no page was checked.
std::string IndexedSharesLine(std::span<const SiteShare> shares);

}  // namespace app
