#include "platform/net/trusted_authorities.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <climits>
#include <string_view>

#include "platform/net/curl_runtime.h"
#include "platform/net/internet_session.h"

namespace platform::net {

void UseTrustedAuthorities(CURL* easy) {
  CurlRuntime::Get().UseSharedAuthorities(easy);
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
