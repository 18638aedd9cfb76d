/*
 * Gathers what a run takes from its environment: extra trusted certificates, the home address, and
 * either a proxy list's egresses or the proxy the variables give. It then derives each engine's
 * own copy. Each problem is printed to standard error and is also carried in proxy_problem for the
 * caller to act on.
 */
#include "app/query/query_environment.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/query/egress_list.h"
#include "app/query/proxy_environment.h"
#include "app/search/search_home.h"
#include "platform/net/internet_session.h"

namespace app {
namespace {

void TrustExtraAuthorities() {
  const char* path = std::getenv("SHOULU_EXTRA_CA");
  if (path == nullptr || *path == '\0') return;
  // The whole file is read in binary and handed over as one PEM text. A file that cannot be opened
  // leaves the stream failed and prints the same line.
  std::ifstream file(path, std::ios::binary);
  std::ostringstream pem;
  pem << file.rdbuf();
  if (!file || !platform::net::AddTrustedAuthority(pem.str())) {
    std::fprintf(stderr, "shoulu: SHOULU_EXTRA_CA: no certificate could be read from %s\n", path);
  }
}

}  // namespace

QueryEnvironment ReadQueryEnvironment(std::string_view proxy_file) {
  TrustExtraAuthorities();
  std::string home = SearchHomeAddress();
  // A proxy list takes over: the proxy variables are not read, and proxy stays empty.
  if (!proxy_file.empty()) {
    EgressListRead list = ReadEgressList(std::string(proxy_file));
    if (!list.problem.empty()) {
      std::fprintf(stderr, "shoulu: %s; no request is sent until it is mended\n",
                   list.problem.c_str());
    }
    return QueryEnvironment{.home = std::move(home),
                            .proxy = {},
                            .proxy_problem = std::move(list.problem),
                            .egresses = std::move(list.egresses)};
  }
  ProxyEnvironment proxy = ReadProxyEnvironment(home);
  if (!proxy.problem.empty()) {
    std::fprintf(stderr, "shoulu: %s; no request is sent until it is mended or unset\n",
                 proxy.problem.c_str());
  }
  return QueryEnvironment{.home = std::move(home),
                          .proxy = std::move(proxy.proxy),
                          .proxy_problem = std::move(proxy.problem),
                          .egresses = {}};
}

QueryEnvironment EngineEnvironment(const QueryEnvironment& base, const EngineDescription& engine) {
  if (engine.name == kBaiduEngineName) {
    QueryEnvironment baidu = base;
    // The engine's own home address is used only when the environment gave none.
    if (!SearchHomeGiven()) baidu.home = engine.home;
    // The proxy is looked up again only when the home changed and the base has neither a problem
    // nor a list; otherwise the base's proxy is kept.
    if (baidu.home != base.home && baidu.proxy_problem.empty() && baidu.egresses.empty()) {
      baidu.proxy = ProxyFromEnvironment(baidu.home);
    }
    return baidu;
  }
  // An engine with no home page has its proxy looked up for its query address.
  const std::string& address = engine.home.empty() ? engine.query : engine.home;
  // Other engines never take base.proxy: it is read afresh for their own address, or left empty
  // while a problem or a list is in force.
  return QueryEnvironment{.home = engine.home,
                          .proxy = base.proxy_problem.empty() && base.egresses.empty()
                                       ? ProxyFromEnvironment(address)
                                       : std::string(),
                          .proxy_problem = base.proxy_problem,
                          .egresses = base.egresses};
}

}  // namespace app
