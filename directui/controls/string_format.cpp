/*
 * Holds one platform string format in a unique_ptr. Create makes a fresh one carrying the given
 * flags. Each property method writes the format when given a value and answers what it holds, and
 * TakeHandle moves the format out to whoever keeps it. While no format is held, before Create or
 * after TakeHandle, each property method answers a fixed default instead.
 */
#include "directui/controls/string_format.h"

namespace directui {

namespace gfx = platform::gfx;

StringFormat::~StringFormat() {
  // A format created without ownership that was never taken has no other owner: it goes with
  // the wrapper rather than being lost.
  handle_.reset();
}

void StringFormat::Delete() {
  handle_.reset();
}

int StringFormat::Create(const StringFormatOptions& options) {
  owns_ = options.owns.value_or(1) != 0;
  if (owns_) Delete();
  // Assigning the new format frees any format held before, so Create can be repeated.
  handle_ = std::make_unique<Format>();
  handle_->flags = options.flags.value_or(0);
  return 1;
}

gfx::StringAlignment StringFormat::Align(std::optional<gfx::StringAlignment> alignment) {
  if (!handle_) return gfx::StringAlignment::near;
  if (alignment) handle_->alignment = *alignment;
  return handle_->alignment;
}

gfx::StringTrimming StringFormat::Trimming(std::optional<gfx::StringTrimming> trimming) {
  if (!handle_) return gfx::StringTrimming::character;
  if (trimming) handle_->trimming = *trimming;
  return handle_->trimming;
}

gfx::HotkeyPrefix StringFormat::HotkeyPrefix(std::optional<gfx::HotkeyPrefix> prefix) {
  if (!handle_) return gfx::HotkeyPrefix::none;
  if (prefix) handle_->hotkey_prefix = *prefix;
  return handle_->hotkey_prefix;
}

int StringFormat::Flags(std::optional<int> flags) {
  if (!handle_) return 0;
  if (flags) handle_->flags = *flags;
  return handle_->flags;
}

}  // namespace directui
