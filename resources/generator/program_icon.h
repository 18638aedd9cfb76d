#pragma once

#include <cstdint>
#include <vector>

namespace picgen {

// The program's icon, a blue tile with a magnifier over rising bars, at `size` x `size`
// (drawn for 20 in captions and for every size task bars and switchers pick from).
std::vector<std::uint8_t> DrawProgramIcon(int size);
std::vector<std::uint8_t> DrawProgramIcon16();
std::vector<std::uint8_t> DrawProgramIcon20();
std::vector<std::uint8_t> DrawProgramIcon22();
std::vector<std::uint8_t> DrawProgramIcon24();
std::vector<std::uint8_t> DrawProgramIcon32();
std::vector<std::uint8_t> DrawProgramIcon48();
std::vector<std::uint8_t> DrawProgramIcon64();
std::vector<std::uint8_t> DrawProgramIcon128();
std::vector<std::uint8_t> DrawProgramIcon256();

}  // namespace picgen
