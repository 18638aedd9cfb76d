#pragma once

#include <curl/curl.h>

#include <string_view>

namespace platform::net {

// Points a handle at the process's trusted authorities: the system's, read once, and those
// AddTrustedAuthority added. Without an OpenSSL build, libcurl's own reading stays.
void UseTrustedAuthorities(CURL* easy);

// Whether a transfer ended because the server's certificate or name could not be verified (or
// the authorities to verify it with could not be read): nothing was sent to the server.
bool IsVerificationFailure(CURLcode result);

// Says on standard error that the server of `url` was not trusted and why, once per server and
// reason for the process: a run asks the same server many times.
void ReportVerificationFailure(std::string_view url, std::string_view reason);

}  // namespace platform::net
