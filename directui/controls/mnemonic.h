#pragma once

#include <cstdint>
#include <string>

namespace directui {

// The mnemonic a caption registers with its host: the code of the byte after the first "&" of
// the caption's program text; 0 without one (or with "&" as its last byte).
std::uint32_t MnemonicOf(const std::u16string& caption);

}  // namespace directui
