#pragma once

// What the tests of windows on the headless display share: handling the queued messages as a
// message loop does, and pictures of what a window or the screen shows, for a person to look at.

#include <cairo.h>

#include <cstdlib>
#include <string>

#include "platform/gfx/bitmap.h"
#include "platform/os/desktop.h"
#include "platform/os/headless/image.h"

namespace test_support {

// Handles every message queued for the calling thread, key presses turned into characters
// first, as the program's message loop does.
inline void DispatchQueuedMessages(platform::os::Desktop& desktop) {
  platform::os::Message message;
  while (desktop.peek_message(message, {}, 0, 0, platform::os::PM_REMOVE)) {
    desktop.translate_message(message);
    desktop.dispatch_message(message);
  }
}

// Writes the pixels as a PNG the way a screen shows them: anything not opaque over black.
inline void WritePng(const platform::os::headless::Image& pixels, const std::string& path) {
  platform::gfx::Bitmap bitmap = platform::gfx::Bitmap::create(pixels.width, pixels.height);
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) bitmap.set_pixel(x, y, pixels.at(x, y) | 0xFF000000);
  }
  cairo_surface_write_to_png(bitmap.surface(), path.c_str());
}

// The same as <name>.png in the folder the environment variable names; nothing when it is unset.
inline void WritePngInto(const char* folder_variable, const platform::os::headless::Image& pixels,
                         const std::string& name) {
  const char* folder = std::getenv(folder_variable);
  if (folder != nullptr) WritePng(pixels, std::string(folder) + "/" + name + ".png");
}

}  // namespace test_support
