/*
 * Narrows the wide caption to program text before searching, so the ampersand is found and the
 * code read by byte, not by UTF-16 unit.
 */
#include "directui/controls/mnemonic.h"

#include "directui/core/base/ansi_text.h"

namespace directui {

std::uint32_t MnemonicOf(const std::u16string& caption) {
  const std::string text = WideToAnsi(caption);
  const std::size_t amp = text.find('&');
  if (amp == std::string::npos || amp + 1 >= text.size()) return 0;
  return static_cast<unsigned char>(text[amp + 1]);
}

}  // namespace directui
