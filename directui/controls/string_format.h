#pragma once

#include <memory>
#include <optional>

#include "platform/gfx/string_format.h"

namespace directui {

// StringFormat::Create's arguments.
struct StringFormatOptions {
  std::optional<int> flags{};     // StringFormatFlag bits; 0 when not given
  std::optional<int> language{};  // accepted for callers; layout here is language-neutral
  std::optional<int> owns{};      // 1 when not given
};

// Builds and configures a string format for a control. A control creates the wrapper with
// owns 0, configures it, takes the format with TakeHandle and keeps it; the wrapper is then
// discarded without touching the format it handed over.
class StringFormat {
 public:
  using Format = platform::gfx::StringFormat;

  StringFormat() = default;
  // Deletes the format when the wrapper owns it.
  ~StringFormat();
  StringFormat(const StringFormat&) = delete;
  StringFormat& operator=(const StringFormat&) = delete;

  // Deletes the format, when there is one, and forgets it.
  void Delete();
  // Stores the owns flag; an owning wrapper deletes its old format first. Answers 1.
  int Create(const StringFormatOptions& options = {});
  // Each sets the property when given and answers the current value (the default value when
  // there is no format).
  platform::gfx::StringAlignment Align(
      std::optional<platform::gfx::StringAlignment> alignment = std::nullopt);
  platform::gfx::StringTrimming Trimming(
      std::optional<platform::gfx::StringTrimming> trimming = std::nullopt);
  platform::gfx::HotkeyPrefix HotkeyPrefix(
      std::optional<platform::gfx::HotkeyPrefix> prefix = std::nullopt);
  int Flags(std::optional<int> flags = std::nullopt);
  // The format; null before Create.
  Format* GetHandle() const { return handle_.get(); }
  // Hands the format over to the caller, who keeps it; the wrapper holds none afterwards.
  std::unique_ptr<Format> TakeHandle() { return std::move(handle_); }

 private:
  std::unique_ptr<Format> handle_;
  bool owns_ = true;
};

}  // namespace directui
