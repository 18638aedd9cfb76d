#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/clock.h"
#include "platform/os/x11/xlib.h"

namespace platform::os::x11 {

// The program's side of the CLIPBOARD selection: an unmapped window of its own owns it, so the
// text outlives every window the desktop shows. Requestors may ask for TARGETS, TIMESTAMP,
// MULTIPLE, UTF8_STRING, TEXT (answered as UTF-8) and STRING (Latin-1, "?" for the rest); a text
// longer than one request allows goes by INCR, one chunk per deletion of the property.
//
// An incremental transfer lasts only while its requestor takes part: one whose window is
// destroyed ends at once, and one that has not moved on for kStalledTransfer is dropped when the
// owner next handles an event, so a requestor that went away keeps no text alive.
class ClipboardOwner {
 public:
  struct Options {
    // The most bytes one property change carries; not given: what the server allows.
    std::optional<std::size_t> max_chunk{};
    // The time stalled transfers are measured on; not given: real time.
    const Clock* clock = nullptr;
  };
  static constexpr std::chrono::seconds kStalledTransfer{10};

  ClipboardOwner(Display* display, XWindow root, const Options& options);
  ClipboardOwner(Display* display, XWindow root) : ClipboardOwner(display, root, Options{}) {}
  ~ClipboardOwner();
  ClipboardOwner(const ClipboardOwner&) = delete;
  ClipboardOwner& operator=(const ClipboardOwner&) = delete;

  // Takes the clipboard with the text; false when the server gives it to someone else.
  bool Offer(std::string utf8);
  // Answers selection requests, gives the clipboard up when another program takes it, and
  // carries incremental transfers on; true when the event was the clipboard's.
  bool Handle(const XEvent& event);
  bool owns() const { return owns_; }
  // Incremental transfers under way.
  std::size_t transfers_under_way() const { return transfers_.size(); }

 private:
  struct Transfer {
    XWindow requestor = None;
    Atom property = None;
    Atom type = None;
    std::shared_ptr<const std::string> data;
    std::size_t sent = 0;
    Clock::TimePoint last_moved{};
  };

  // A time the server has stamped, from a property change of our own window.
  Time ServerTime();
  void Answer(const XSelectionRequestEvent& request);
  // Writes the target's conversion into the requestor's property; false when there is none.
  bool Convert(XWindow requestor, Atom target, Atom property);
  bool ConvertMultiple(XWindow requestor, Atom property);
  void Send(XWindow requestor, Atom property, Atom type, std::shared_ptr<const std::string> data);
  void Continue(const XPropertyEvent& event);
  void DropStalled();
  void DropTransfersOf(XWindow requestor);
  void StopListeningUnlessNeeded(XWindow requestor);

  Display* display_;
  const Clock& clock_;
  XWindow window_ = None;
  std::size_t chunk_;
  Atom clipboard_, targets_, timestamp_, multiple_, utf8_, text_, string_, incr_, atom_pair_,
      stamp_;
  bool owns_ = false;
  Time owned_since_ = CurrentTime;
  std::shared_ptr<const std::string> utf8_text_;
  std::shared_ptr<const std::string> latin1_text_;
  std::vector<Transfer> transfers_;
};

}  // namespace platform::os::x11
