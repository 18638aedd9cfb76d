#include "platform/net/trusted_authorities.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "platform/net/curl_runtime.h"
#include "platform/net/internet_session.h"

namespace platform::net {

void UseTrustedAuthorities(CURL* easy) {
  CurlRuntime::Get().UseSharedAuthorities(easy);
}

bool IsVerificationFailure(CURLcode result) {
  return result == CURLE_PEER_FAILED_VERIFICATION || result == CURLE_SSL_CACERT_BADFILE ||
         result == CURLE_SSL_PINNEDPUBKEYNOTMATCH;
}

void ReportVerificationFailure(std::string_view url, std::string_view reason) {
  // The server is scheme, host and port: what comes before the path, without a user's name or
  // password.
  std::string server(url);
  if (const std::size_t scheme = server.find("://"); scheme != std::string::npos) {
    server.resize(std::min(server.size(), server.find_first_of("/?#", scheme + 3)));
    if (const std::size_t at = server.rfind('@'); at != std::string::npos && at > scheme)
      server.erase(scheme + 3, at - scheme - 2);
  }
  static std::mutex mutex;
  static std::set<std::string> reported;
  {
    std::lock_guard lock(mutex);
    std::string key = server;
    key += '\n';
    key += reason;
    if (!reported.insert(std::move(key)).second) return;
  }
  std::fprintf(stderr, "shoulu: %.*s is not trusted, nothing was sent to it: %.*s\n",
               static_cast<int>(server.size()), server.data(), static_cast<int>(reason.size()),
               reason.data());
}

void PrepareTrustedAuthorities() {
  ReadSystemAuthoritiesSoon();
}

// Added to the one store both clients use, so an authority trusted for one is trusted by both.
bool AddTrustedAuthority(std::string_view pem) {
  X509_STORE* store = CurlRuntime::Get().Authorities();
  if (store == nullptr || pem.empty() || pem.size() > INT_MAX) return false;
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (bio == nullptr) return false;
  bool added = false;
  while (X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    // An authority already trusted counts as added.
    X509_STORE_add_cert(store, certificate);
    added = true;
    X509_free(certificate);
  }
  BIO_free(bio);
  ERR_clear_error();  // the end of the text is reported as an error
  return added;
}

}  // namespace platform::net
