/*
 * Reads and sets a window's icons through WM_GETICON and WM_SETICON, falling back to the class's
 * icons, and builds icons from PNG bytes. IconFromPng decodes an image and copies its pixels row
 * by row; ProgramIcon builds the program's icon from its bundled PNG sizes on top of IconFromPng.
 */
#include "directui/core/host/window_icons.h"

#include <algorithm>

#include "platform/gfx/image.h"
#include "resources/pictures.h"

namespace directui {

using platform::os::Icon;

const Icon* GetWindowIcon(platform::os::Desktop& desktop, platform::os::Window window, bool big) {
  const auto which = big ? platform::os::ICON_BIG : platform::os::ICON_SMALL;
  const auto shown = desktop.send_message(window, platform::os::WM_GETICON, which, 0);
  // A nonzero answer is the address of the icon the window holds.
  if (shown != 0) return reinterpret_cast<const Icon*>(shown);
  if (auto icon = desktop.class_icon(window, big)) return icon.get();
  if (!big) return desktop.class_icon(window, true).get();
  return nullptr;
}

void SetWindowIcon(platform::os::Desktop& desktop, platform::os::Window window, const Icon* icon,
                   bool big) {
  desktop.send_message(window, platform::os::WM_SETICON,
                       big ? platform::os::ICON_BIG : platform::os::ICON_SMALL,
                       reinterpret_cast<platform::os::LPARAM>(icon));
}

std::shared_ptr<const Icon> IconFromPng(std::span<const std::uint8_t> png) {
  auto image = platform::gfx::Image::decode(png);
  if (!image) return nullptr;
  const platform::gfx::Bitmap& bitmap = image->bitmap();
  auto icon = std::make_shared<Icon>();
  icon->width = bitmap.width();
  icon->height = bitmap.height();
  // Rows are copied one at a time because the bitmap's stride may be wider than its pixels. The
  // icon stores them packed, for example 48 rows of 48 pixels in 2304 entries.
  icon->pixels.resize(static_cast<std::size_t>(icon->width) * icon->height);
  const auto* row = reinterpret_cast<const std::uint8_t*>(bitmap.pixels());
  for (int y = 0; y < icon->height; ++y, row += bitmap.stride()) {
    const auto* from = reinterpret_cast<const std::uint32_t*>(row);
    std::copy(from, from + icon->width, icon->pixels.begin() + std::size_t(y) * icon->width);
  }
  return icon;
}

std::shared_ptr<const Icon> ProgramIcon(bool big) {
  if (!big) return IconFromPng(resources::ProgramIcon20());
  std::shared_ptr<const Icon> at_48 = IconFromPng(resources::ProgramIcon48());
  // Without the 48-pixel base there is no big icon at all; a size that fails to decode below is
  // just left out.
  if (!at_48) return nullptr;
  // The base is copied because the decoded icon is const and the other sizes must be appended to
  // it.
  Icon icon = *at_48;
  // Drawn for each size rather than shrunk from one: a small icon keeps whole-pixel lines.
  for (const auto& png :
       {resources::ProgramIcon16(), resources::ProgramIcon22(), resources::ProgramIcon24(),
        resources::ProgramIcon32(), resources::ProgramIcon64(), resources::ProgramIcon128(),
        resources::ProgramIcon256()}) {
    if (std::shared_ptr<const Icon> other = IconFromPng(png)) icon.other_sizes.push_back(*other);
  }
  return std::make_shared<const Icon>(std::move(icon));
}

}  // namespace directui
