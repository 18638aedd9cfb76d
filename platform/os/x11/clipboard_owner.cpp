/*
 * Keeps the CLIPBOARD selection for the program through a hidden input-only window and answers
 * other clients' requests for its text. Offer gets a server timestamp, takes ownership and stores
 * the text as shared UTF-8 and Latin-1 copies. Handle must be fed the program's events: selection
 * requests go to Answer, which converts each target (MULTIPLE one pair at a time), and property
 * deletions go to Continue, which moves INCR transfers on by one chunk. Each transfer holds its
 * own share of the text, so losing ownership does not cut it short. Stalled transfers are dropped
 * at the start of each Handle call.
 */
#include "platform/os/x11/clipboard_owner.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <array>

#include "platform/unicode/utf16.h"

namespace platform::os::x11 {
namespace {

// A requestor that asks for a huge property in one piece may not cope; beyond this the text
// goes in chunks whatever the server allows.
constexpr std::size_t kLargestChunk = 256 * 1024;
// What a ChangeProperty request needs besides its data.
constexpr std::size_t kRequestOverhead = 256;

// Request sizes are counted in 4-byte units, and an extended size of 0 means the server has no big
// requests, so the plain limit applies. For 65535 units that is 262140 bytes, minus 256 of
// overhead, giving 261884. A limit of 512 bytes or less is halved instead, so 400 becomes 200 and
// room is left for the rest of the request.
std::size_t ServerChunk(Display* display) {
  long units = XExtendedMaxRequestSize(display);
  if (units == 0) units = XMaxRequestSize(display);
  const auto bytes = static_cast<std::size_t>(units) * 4;
  return bytes > kRequestOverhead * 2 ? bytes - kRequestOverhead : bytes / 2;
}

// Goes through UTF-16 so each character yields one byte. U+00E9 becomes byte 0xE9 and U+20AC
// becomes '?'. A surrogate pair gives a single '?' from its first half, because the second half is
// skipped.
std::string Latin1Of(const std::string& utf8) {
  const std::u16string wide = unicode::Utf8ToUtf16(utf8);
  std::string latin1;
  latin1.reserve(wide.size());
  for (const char16_t unit : wide) {
    // The second half of a pair stands for no character of its own.
    if (unit >= 0xDC00 && unit <= 0xDFFF) continue;
    latin1 += unit < 0x100 ? static_cast<char>(unit) : '?';
  }
  return latin1;
}

// What IsStamp looks for: a property event on this window for this atom.
struct StampPredicate {
  XWindow window;
  Atom atom;
};

// Predicate for XIfEvent, which blocks until a queued or newly read event matches and leaves every
// other event in Xlib's queue.
Bool IsStamp(Display*, XEvent* event, XPointer argument) {
  const auto* wanted = reinterpret_cast<const StampPredicate*>(argument);
  return event->type == PropertyNotify && event->xproperty.window == wanted->window &&
         event->xproperty.atom == wanted->atom;
}

// The default clock, shared by every owner that is given no clock in its options.
const Clock& RealTime() {
  static const SteadyClock clock;
  return clock;
}

}  // namespace

// The chunk is the smallest of the option, the server's limit and kLargestChunk, and never below
// 1. With max_chunk 1000 and a server allowing 261884, it is 1000. With max_chunk 0 it is 1,
// because a chunk of 0 would make the first Continue write the empty chunk that ends a transfer.
ClipboardOwner::ClipboardOwner(Display* display, XWindow root, const Options& options)
    : display_(display), clock_(options.clock != nullptr ? *options.clock : RealTime()) {
  const std::size_t server = ServerChunk(display);
  chunk_ = std::max<std::size_t>(
      std::min(options.max_chunk.value_or(kLargestChunk), std::min(server, kLargestChunk)), 1);
  // All ten names are interned in one round trip, and their order must match the assignments
  // below.
  std::array<char*, 10> names{
      const_cast<char*>("CLIPBOARD"),   const_cast<char*>("TARGETS"),
      const_cast<char*>("TIMESTAMP"),   const_cast<char*>("MULTIPLE"),
      const_cast<char*>("UTF8_STRING"), const_cast<char*>("TEXT"),
      const_cast<char*>("STRING"),      const_cast<char*>("INCR"),
      const_cast<char*>("ATOM_PAIR"),   const_cast<char*>("_SHOULU_CLIPBOARD_TIME")};
  std::array<Atom, names.size()> atoms{};
  XInternAtoms(display, names.data(), static_cast<int>(names.size()), False, atoms.data());
  clipboard_ = atoms[0];
  targets_ = atoms[1];
  timestamp_ = atoms[2];
  multiple_ = atoms[3];
  utf8_ = atoms[4];
  text_ = atoms[5];
  string_ = atoms[6];
  incr_ = atoms[7];
  atom_pair_ = atoms[8];
  stamp_ = atoms[9];
  // The window is 1x1 and off screen, is never mapped, and only selects property changes, so that
  // ServerTime can read the server's stamp.
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  window_ = XCreateWindow(display, root, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent,
                          CWEventMask, &attributes);
}

// Destroying the owning window also ends the selection's ownership at the server.
ClipboardOwner::~ClipboardOwner() {
  if (window_ != None) XDestroyWindow(display_, window_);
}

// Blocks until the server reports the change. Any other events read while waiting stay queued in
// Xlib, not on the socket.
Time ClipboardOwner::ServerTime() {
  // Appending nothing changes nothing but still makes the server report the change, stamped.
  XChangeProperty(display_, window_, stamp_, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
  StampPredicate wanted{window_, stamp_};
  XEvent event;
  XIfEvent(display_, &event, IsStamp, reinterpret_cast<XPointer>(&wanted));
  return event.xproperty.time;
}

// A hidden window that failed to be created can own nothing. When ownership is refused, any text
// stored earlier is left as it was.
bool ClipboardOwner::Offer(std::string utf8) {
  if (window_ == None) return false;
  const Time time = ServerTime();
  XSetSelectionOwner(display_, clipboard_, window_, time);
  // Reads the owner back, because the server may have refused the request or given the selection
  // to another client.
  owns_ = XGetSelectionOwner(display_, clipboard_) == window_;
  if (!owns_) return false;
  // owned_since_ is later used to refuse requests meant for an earlier owner and to answer
  // TIMESTAMP.
  owned_since_ = time;
  // The Latin-1 copy is made once, here, not for each STRING request.
  latin1_text_ = std::make_shared<const std::string>(Latin1Of(utf8));
  utf8_text_ = std::make_shared<const std::string>(std::move(utf8));
  XFlush(display_);
  return true;
}

bool ClipboardOwner::Handle(const XEvent& event) {
  DropStalled();
  switch (event.type) {
    case SelectionRequest:
      if (event.xselectionrequest.owner != window_) return false;
      Answer(event.xselectionrequest);
      return true;
    case SelectionClear:
      if (event.xselectionclear.window != window_) return false;
      if (event.xselectionclear.selection == clipboard_ && owns_) {
        // Transfers under way keep their own share of the text.
        owns_ = false;
        utf8_text_.reset();
        latin1_text_.reset();
      }
      return true;
    case PropertyNotify:
      // Property events on the hidden window are the clipboard's own and need nothing more.
      if (event.xproperty.window == window_) return true;
      // Only deletions move a transfer on. Returning false leaves the event to the rest of the
      // program too.
      if (event.xproperty.state != PropertyDelete) return false;
      Continue(event.xproperty);
      return false;
    case DestroyNotify:
      // Also the news of one of the program's own windows: the desktop hears it too.
      DropTransfersOf(event.xdestroywindow.window);
      return false;
    default:
      return false;
  }
}

// Answers every request with a SelectionNotify. A property of None in the reply tells the
// requestor its request was refused.
void ClipboardOwner::Answer(const XSelectionRequestEvent& request) {
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = display_;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  reply.time = request.time;
  reply.property = None;
  // A request stamped before we took the clipboard is for an earlier owner.
  const bool current = request.time == CurrentTime || request.time >= owned_since_;
  if (request.selection == clipboard_ && owns_ && current) {
    // Clients of old give no property; the target's name then serves.
    const Atom property = request.property != None ? request.property : request.target;
    const bool done = request.target == multiple_
                          ? ConvertMultiple(request.requestor, property)
                          : Convert(request.requestor, request.target, property);
    // A conversion that fails keeps the property at None, which marks the refusal.
    if (done) reply.property = property;
  }
  XEvent sent{};
  sent.xselection = reply;
  XSendEvent(display_, request.requestor, False, NoEventMask, &sent);
  XFlush(display_);
}

// Each branch writes the property with PropModeReplace. An unknown target writes nothing and
// returns false.
bool ClipboardOwner::Convert(XWindow requestor, Atom target, Atom property) {
  if (target == targets_) {
    // The full list of targets Convert and Answer handle, MULTIPLE included.
    const std::array<Atom, 6> offered{targets_, timestamp_, multiple_, utf8_, text_, string_};
    XChangeProperty(display_, requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(offered.data()),
                    static_cast<int>(offered.size()));
    return true;
  }
  if (target == timestamp_) {
    // Format 32 properties are read from longs, whatever their size.
    const long stamp = static_cast<long>(owned_since_);
    XChangeProperty(display_, requestor, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&stamp), 1);
    return true;
  }
  // TEXT is answered as UTF-8, with the reply typed UTF8_STRING.
  if (target == utf8_ || target == text_) {
    Send(requestor, property, utf8_, utf8_text_);
    return true;
  }
  if (target == string_) {
    Send(requestor, property, string_, latin1_text_);
    return true;
  }
  return false;
}

// Reads at most 1024 32-bit items, 4096 bytes, as target/property pairs. For example, [TARGETS,
// p1, X, p2] with an unknown X is written back as [TARGETS, p1, X, None]. A trailing odd atom is
// left unchanged.
bool ClipboardOwner::ConvertMultiple(XWindow requestor, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, requestor, property, 0, 1024, False, AnyPropertyType, &type,
                         &format, &count, &remaining, &data) != Success ||
      data == nullptr) {
    return false;
  }
  std::vector<Atom> pairs(reinterpret_cast<const Atom*>(data),
                          reinterpret_cast<const Atom*>(data) + count);
  XFree(data);
  // The data was already copied, so it is freed before the format is judged.
  if (format != 32) return false;
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    // A pair with no property, or a target that fails to convert, is marked refused in place.
    if (pairs[i + 1] == None || !Convert(requestor, pairs[i], pairs[i + 1])) pairs[i + 1] = None;
  }
  XChangeProperty(display_, requestor, property, atom_pair_, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(pairs.data()),
                  static_cast<int>(pairs.size()));
  return true;
}

// Text of up to chunk_ bytes goes in one property change. Anything longer starts an INCR transfer
// whose first chunk only follows the requestor's deletion of the INCR property.
void ClipboardOwner::Send(XWindow requestor, Atom property, Atom type,
                          std::shared_ptr<const std::string> data) {
  // Text that is missing is sent as an empty property.
  if (!data) data = std::make_shared<const std::string>();
  if (data->size() <= chunk_) {
    XChangeProperty(display_, requestor, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data->data()),
                    static_cast<int>(data->size()));
    return;
  }
  // The requestor takes the text chunk by chunk, deleting the property after each; the size
  // announced is a lower bound, as the protocol allows.
  std::erase_if(transfers_, [&](const Transfer& t) {
    return t.requestor == requestor && t.property == property;
  });
  // The requestor's deletions move the transfer on; its destruction ends it.
  XSelectInput(display_, requestor, PropertyChangeMask | StructureNotifyMask);
  // The announced size is clamped to fit a 32-bit value.
  const long size = static_cast<long>(std::min<std::size_t>(data->size(), 0x7FFFFFFF));
  XChangeProperty(display_, requestor, property, incr_, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&size), 1);
  transfers_.push_back({.requestor = requestor,
                        .property = property,
                        .type = type,
                        .data = std::move(data),
                        .sent = 0,
                        .last_moved = clock_.now()});
}

// Writes the next chunk each time the requestor deletes the property. With 600000 bytes and a
// chunk of 261884, it writes 261884, 261884 and 76232 bytes, then 0, which erases the transfer.
void ClipboardOwner::Continue(const XPropertyEvent& event) {
  const auto transfer = std::find_if(transfers_.begin(), transfers_.end(), [&](const Transfer& t) {
    return t.requestor == event.window && t.property == event.atom;
  });
  if (transfer == transfers_.end()) return;
  // sent never passes the size, so this cannot wrap around.
  const std::size_t left = transfer->data->size() - transfer->sent;
  const std::size_t size = std::min(left, chunk_);
  XChangeProperty(display_, event.window, event.atom, transfer->type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(transfer->data->data() + transfer->sent),
                  static_cast<int>(size));
  transfer->sent += size;
  transfer->last_moved = clock_.now();
  // The empty chunk after the last one ends the transfer.
  if (size == 0) {
    transfers_.erase(transfer);
    StopListeningUnlessNeeded(event.window);
  }
  XFlush(display_);
}

// Drops each transfer that has not moved for kStalledTransfer. Its requestors are collected and
// released only after the erase, so StopListeningUnlessNeeded sees just the transfers that remain.
void ClipboardOwner::DropStalled() {
  if (transfers_.empty()) return;
  const Clock::TimePoint now = clock_.now();
  std::vector<XWindow> requestors;
  std::erase_if(transfers_, [&](const Transfer& t) {
    if (now - t.last_moved < kStalledTransfer) return false;
    requestors.push_back(t.requestor);
    return true;
  });
  for (const XWindow requestor : requestors) StopListeningUnlessNeeded(requestor);
}

void ClipboardOwner::DropTransfersOf(XWindow requestor) {
  // The window is gone: nothing is asked of it any more.
  std::erase_if(transfers_, [&](const Transfer& t) { return t.requestor == requestor; });
}

// Keeps the requestor's event mask while any other transfer to that window is still under way.
void ClipboardOwner::StopListeningUnlessNeeded(XWindow requestor) {
  const bool needed = std::any_of(transfers_.begin(), transfers_.end(),
                                  [&](const Transfer& t) { return t.requestor == requestor; });
  // A requestor that has meanwhile gone answers with an error, which the program ignores.
  if (!needed) XSelectInput(display_, requestor, NoEventMask);
}

}  // namespace platform::os::x11
