// The clipboard's incremental transfers against a real server, with another client asking: a
// transfer lives as long as its requestor takes part, and no longer.
// GoogleTest first: Xlib's None is a macro that its own None would become.
#include <gtest/gtest.h>

#include "platform/os/x11/clipboard_owner.h"

#include <X11/Xatom.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/os/x11/error_trap.h"
#include "platform/os/x11/private_x_server.h"

namespace x11_testing {
namespace {

using platform::os::ManualClock;
using platform::os::x11::ClipboardOwner;

// Four bytes a chunk: the text goes in five pieces and an empty one.
constexpr std::size_t kChunk = 4;
const std::string kText = "0123456789abcdefghij";

class ClipboardOwnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::os::x11::InstallLenientErrorHandler();
    const std::string& server = SharedServer().name();
    ASSERT_FALSE(server.empty()) << "Xvfb did not start";
    owner_display_ = XOpenDisplay(server.c_str());
    requestor_display_ = XOpenDisplay(server.c_str());
    ASSERT_NE(owner_display_, nullptr);
    ASSERT_NE(requestor_display_, nullptr);
    owner_.emplace(owner_display_, DefaultRootWindow(owner_display_),
                   ClipboardOwner::Options{.max_chunk = kChunk, .clock = &clock_});
    ASSERT_TRUE(owner_->Offer(kText));
    clipboard_ = XInternAtom(requestor_display_, "CLIPBOARD", False);
    utf8_ = XInternAtom(requestor_display_, "UTF8_STRING", False);
    incr_ = XInternAtom(requestor_display_, "INCR", False);
    property_ = XInternAtom(requestor_display_, "SHOULU_TEST_PASTE", False);
  }

  void TearDown() override {
    owner_.reset();
    if (requestor_display_ != nullptr) XCloseDisplay(requestor_display_);
    if (owner_display_ != nullptr) XCloseDisplay(owner_display_);
  }

  // A window of the other client, asking for the text.
  Window Ask() {
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    const Window window =
        XCreateWindow(requestor_display_, DefaultRootWindow(requestor_display_), 0, 0, 1, 1, 0, 0,
                      InputOnly, CopyFromParent, CWEventMask, &attributes);
    XConvertSelection(requestor_display_, clipboard_, utf8_, property_, window, CurrentTime);
    Settle();
    return window;
  }

  // Both clients' requests reach the server, and the owner handles what came of them.
  void Settle() {
    XSync(requestor_display_, False);
    XSync(owner_display_, False);
    while (XPending(owner_display_) > 0) {
      XEvent event;
      XNextEvent(owner_display_, &event);
      owner_->Handle(event);
    }
    XSync(owner_display_, False);
  }

  // The property's type and bytes as the requestor finds them; nullopt when there is none.
  struct Property {
    Atom type = None;
    std::string bytes;
  };
  std::optional<Property> Read(Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(requestor_display_, window, property_, 0, 1024, False, AnyPropertyType,
                           &type, &format, &count, &remaining, &data) != Success ||
        type == None) {
      if (data != nullptr) XFree(data);
      return std::nullopt;
    }
    Property property{.type = type, .bytes = {}};
    if (format == 8) property.bytes.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
    return property;
  }

  // Takes the chunk there is (deleting the property asks for the next one).
  std::optional<Property> TakeChunk(Window window) {
    std::optional<Property> chunk = Read(window);
    XDeleteProperty(requestor_display_, window, property_);
    Settle();
    return chunk;
  }

  ManualClock clock_;
  Display* owner_display_ = nullptr;
  Display* requestor_display_ = nullptr;
  std::optional<ClipboardOwner> owner_;
  Atom clipboard_ = None, utf8_ = None, incr_ = None, property_ = None;
};

TEST_F(ClipboardOwnerTest, ATransferThatKeepsMovingRunsToItsEndHoweverLongItTakes) {
  const Window window = Ask();
  const std::optional<Property> announced = TakeChunk(window);
  ASSERT_TRUE(announced);
  EXPECT_EQ(announced->type, incr_);
  std::string pasted;
  for (int chunk = 0; chunk < 8; ++chunk) {
    // Well past the stall limit in all, never that long between two chunks.
    clock_.advance(ClipboardOwner::kStalledTransfer - std::chrono::seconds(1));
    const std::optional<Property> got = TakeChunk(window);
    ASSERT_TRUE(got) << "chunk " << chunk;
    if (got->bytes.empty()) break;
    pasted += got->bytes;
  }
  EXPECT_EQ(pasted, kText);
  EXPECT_EQ(owner_->transfers_under_way(), 0u);
}

TEST_F(ClipboardOwnerTest, ARequestorWindowDestroyedMidwayEndsItsTransfer) {
  const Window gone = Ask();
  const Window staying = Ask();
  EXPECT_TRUE(TakeChunk(gone));
  EXPECT_TRUE(TakeChunk(staying));
  ASSERT_EQ(owner_->transfers_under_way(), 2u);
  XDestroyWindow(requestor_display_, gone);
  Settle();
  EXPECT_EQ(owner_->transfers_under_way(), 1u);
  // The other one goes on.
  const std::optional<Property> next = TakeChunk(staying);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->bytes, kText.substr(0, kChunk));
}

TEST_F(ClipboardOwnerTest, ATransferThatHasNotMovedForTenSecondsIsDropped) {
  const Window stalled = Ask();
  EXPECT_TRUE(TakeChunk(stalled));  // the INCR announcement taken, then nothing more
  EXPECT_TRUE(Read(stalled));       // the first chunk waits, never taken
  ASSERT_EQ(owner_->transfers_under_way(), 1u);
  clock_.advance(ClipboardOwner::kStalledTransfer);
  // The next event the owner handles, here another paste, finds the stalled one and drops it.
  const Window fresh = Ask();
  EXPECT_EQ(owner_->transfers_under_way(), 1u);
  // Taking the stalled chunk late brings nothing more.
  EXPECT_EQ(TakeChunk(stalled)->bytes, kText.substr(0, kChunk));
  EXPECT_FALSE(Read(stalled));
  // The fresh transfer is the one kept.
  EXPECT_EQ(TakeChunk(fresh)->type, incr_);
  EXPECT_EQ(TakeChunk(fresh)->bytes, kText.substr(0, kChunk));
}

}  // namespace
}  // namespace x11_testing
