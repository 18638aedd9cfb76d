#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/keywords/keyword_export.h"

namespace app {

// The two formats of ExportRows, each writing into a file the caller has created and renames.
// On failure they answer false and say why in `message` (they print nothing themselves); a
// workbook that had to cut an over-long text answers true and says so there.

// A workbook with the one sheet "收录量": the header bold and frozen, the ID and the count as
// numbers where they are exact, keywords always text.
bool WriteXlsxRows(std::span<const ExportRow> rows, const std::string& path, std::string& message,
                   std::span<const ExportEngine> engines = {}, ExportColumns columns = {});

struct CsvOptions {
  // The byte-order mark and the header line; without them the rows can follow another file's.
  bool header = true;
  std::vector<ExportEngine> engines{};  // the count and status columns' engines
  ExportColumns columns{};
};

// The header row's titles (UTF-8) for these engines: each engine's count, its change when
// asked for, and its status.
std::vector<std::string> ExportHeader(std::span<const ExportEngine> engines,
                                      ExportColumns columns = {});

// UTF-8 with a byte-order mark, CR LF, RFC 4180 quoting, formulas defused.
bool WriteCsvRows(std::span<const ExportRow> rows, int fd, std::string& message,
                  const CsvOptions& options = {});

// Writes all the bytes to `fd`, again after an interrupted or short write; false with the
// reason in `message`.
bool WriteAllBytes(int fd, std::string_view bytes, std::string& message);

}  // namespace app
