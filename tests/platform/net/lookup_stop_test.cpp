#include <gtest/gtest.h>

#include <atomic>
#include <stop_token>
#include <thread>

#include "platform/net/http_request.h"
#include "platform/net/internet_session.h"
#include "support/hanging_lookups.h"

namespace platform::net {
namespace {

using test_support::HangingLookups;

// A stop while the server's name is still being looked up returns at once: it does not wait
// for the lookup, which here is let go only after the stopped call has come back.
TEST(LookupStop, AnAbortedRequestDoesNotWaitForItsLookup) {
  HangingLookups lookups;
  auto request = HttpRequest::Create();
  ASSERT_TRUE(request);
  ASSERT_TRUE(request->Open("GET", "http://home.hang.test:9/"));
  std::atomic<bool> returned{false};
  bool sent = true;
  std::thread sender([&] {
    sent = request->Send();
    returned = true;
  });
  ASSERT_TRUE(lookups.WaitUntilEntered());
  request->Abort();
  EXPECT_TRUE(lookups.OpenWhen([&] { return returned.load(); }))
      << "the aborted Send came back only after its lookup was let go";
  sender.join();
  EXPECT_FALSE(sent);
  EXPECT_EQ(request->Status(), 0);
}

TEST(LookupStop, AStoppedSessionRequestDoesNotWaitForItsLookup) {
  HangingLookups lookups;
  auto session = InternetSession::Open("agent", InternetAccess::kDirect);
  ASSERT_TRUE(session);
  auto connection = session->Connect("page.hang.test", 9);
  ASSERT_TRUE(connection);
  auto request = connection->OpenRequest("GET", "/", "HTTP/1.1", 0);
  ASSERT_TRUE(request);
  std::stop_source stop;
  std::atomic<bool> returned{false};
  bool sent = true;
  std::thread sender([&] {
    sent = request->Send({}, {}, stop.get_token());
    returned = true;
  });
  ASSERT_TRUE(lookups.WaitUntilEntered());
  stop.request_stop();
  EXPECT_TRUE(lookups.OpenWhen([&] { return returned.load(); }))
      << "the stopped Send came back only after its lookup was let go";
  sender.join();
  EXPECT_FALSE(sent);
}

}  // namespace
}  // namespace platform::net
