// Serves a scripted set of pages on 127.0.0.1 for shell-driven tests of the program:
//
//   shoulu_test_http_serve [--tls] [--authority-out FILE] [--log FILE] [--refuse-first-ms N]
//                          [--limit-rate R [--limit-burst B] [--limit-penalty S]
//                           [--limit-rate-for ADDRESS=R]... [--verification-path PATH]] SCRIPT
//
// Prints the port on the first line of stdout, then serves until stdin ends or SIGTERM/SIGINT.
// With --tls, the throw-away authority that signed the certificate is written to FILE, so a
// client can be told to trust it (for example through SSL_CERT_FILE). --refuse-first-ms refuses
// every connection for the first N milliseconds, as an engine that is not up yet does.
// --limit-rate limits each client address, as an engine does, to R requests a second (a rate
// of its own for an address given by --limit-rate-for) with bursts of B (default: R, at least
// 1); an address over it is sent with a 302 to PATH (default /static/captcha/tuxing.html,
// which the script may serve and which is never limited) until S seconds (default 20) have
// passed since its last request over it. At the end it prints "limited N" on stderr, then
// "requests ADDRESS N" for each client address.
#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include <poll.h>
#include <unistd.h>

#include "support/http_serve_script.h"
#include "support/http_test_server.h"

namespace {

volatile std::sig_atomic_t stop_requested = 0;
void RequestStop(int) {
  stop_requested = 1;
}

int Usage() {
  std::cerr << "usage: shoulu_test_http_serve [--tls] [--authority-out FILE] [--log FILE] "
               "[--refuse-first-ms N] [--limit-rate R [--limit-burst B] [--limit-penalty S] "
               "[--limit-rate-for ADDRESS=R]... [--verification-path PATH]] SCRIPT\n";
  return 2;
}

// A number above zero (or at least zero when `zero_too`), all of the text.
std::optional<double> Positive(const char* text, bool zero_too = false) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(value > 0 || (zero_too && value == 0)) || value > 1e9) {
    return std::nullopt;
  }
  return value;
}

// Waits for the end of stdin or a stop signal.
void WaitForStop() {
  while (!stop_requested) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&input, 1, 200);
    if (ready > 0) {
      char buffer[256];
      if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool tls = false;
  std::string authority_out, log_path, script_path;
  long refuse_first_ms = 0;
  std::optional<double> rate, burst, penalty_s;
  std::map<std::string, double> rate_of_address;
  std::optional<std::string> verification_path;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if ((arg == "--limit-rate" || arg == "--limit-burst" || arg == "--limit-penalty") &&
        has_value) {
      const std::optional<double> value = Positive(argv[++i], arg == "--limit-penalty");
      if (!value) {
        std::cerr << arg << " " << argv[i] << ": not a number above 0\n";
        return 2;
      }
      (arg == "--limit-rate" ? rate : arg == "--limit-burst" ? burst : penalty_s) = value;
    } else if (arg == "--limit-rate-for" && has_value) {
      const std::string given = argv[++i];
      const std::size_t equals = given.find('=');
      in_addr parsed{};
      const std::optional<double> value =
          equals == std::string::npos ? std::nullopt : Positive(given.c_str() + equals + 1);
      if (!value || inet_pton(AF_INET, given.substr(0, equals).c_str(), &parsed) != 1) {
        std::cerr << "--limit-rate-for " << given << ": not ADDRESS=R (127.0.0.2=5)\n";
        return 2;
      }
      rate_of_address[given.substr(0, equals)] = *value;
    } else if (arg == "--verification-path" && has_value && argv[i + 1][0] == '/') {
      verification_path = argv[++i];
    } else if (arg == "--tls") {
      tls = true;
    } else if ((arg == "--authority-out" || arg == "--log") && i + 1 < argc) {
      (arg == "--log" ? log_path : authority_out) = argv[++i];
    } else if (arg == "--refuse-first-ms" && i + 1 < argc) {
      char* end = nullptr;
      refuse_first_ms = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || refuse_first_ms < 0) return Usage();
    } else if (script_path.empty() && !arg.starts_with("--")) {
      script_path = arg;
    } else {
      return Usage();
    }
  }
  if (script_path.empty()) return Usage();
  const bool limit_options = burst || penalty_s || !rate_of_address.empty() || verification_path;
  if (limit_options && !rate) {
    std::cerr << "the --limit-* options and --verification-path need --limit-rate\n";
    return 2;
  }
  std::optional<test_support::RequestLimitOptions> limit;
  if (rate) {
    limit = test_support::RequestLimitOptions{
        .rate = *rate,
        .burst = burst.value_or(std::max(1.0, std::ceil(*rate))),
        .penalty = std::chrono::milliseconds(std::llround(penalty_s.value_or(20) * 1000)),
        .rate_of_address = rate_of_address,
        .verification_path = verification_path.value_or("/static/captcha/tuxing.html")};
  }

  std::ifstream file(script_path, std::ios::binary);
  if (!file) {
    std::cerr << "cannot read " << script_path << "\n";
    return 1;
  }
  std::ostringstream text;
  text << file.rdbuf();
  test_support::ScriptResult parsed = test_support::ParseServeScript(text.str());
  if (!parsed.script) {
    std::cerr << script_path << ": " << parsed.error << "\n";
    return 1;
  }

  std::signal(SIGTERM, RequestStop);
  std::signal(SIGINT, RequestStop);
  test_support::HttpTestServer server({.tls = tls, .limit = limit});
  if (!server.Running()) {
    std::cerr << "cannot start the server\n";
    return 1;
  }
  if (refuse_first_ms > 0) server.RefuseConnectionsFor(std::chrono::milliseconds(refuse_first_ms));
  for (auto& [path, page] : parsed.script->pages) server.On(path, page);
  if (parsed.script->fallback) {
    test_support::ScriptedResponse fallback = *parsed.script->fallback;
    server.SetFallback([fallback](const test_support::RecordedRequest&) { return fallback; });
  }
  if (!authority_out.empty()) {
    std::ofstream out(authority_out, std::ios::binary | std::ios::trunc);
    out << server.AuthorityPem();
    if (!out) {
      std::cerr << "cannot write " << authority_out << "\n";
      return 1;
    }
  }
  std::mutex log_mutex;
  std::ofstream log;
  std::map<std::string, long> requests_of_address;  // for a limited server's last lines
  if (!log_path.empty()) log.open(log_path, std::ios::binary | std::ios::app);
  if (log.is_open() || limit) {
    server.SetRequestObserver([&](const test_support::RecordedRequest& request) {
      std::lock_guard lock(log_mutex);
      ++requests_of_address[request.client_address];
      if (log.is_open()) log << test_support::LogEntry(request) << std::flush;
    });
  }

  std::cout << server.Port() << std::endl;
  WaitForStop();
  server.Stop();
  if (limit) {
    std::cerr << "limited " << server.LimitedCount() << "\n";
    std::lock_guard lock(log_mutex);
    for (const auto& [address, count] : requests_of_address) {
      std::cerr << "requests " << address << " " << count << "\n";
    }
  }
  return 0;
}
