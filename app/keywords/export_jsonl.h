#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/keywords/keyword_export.h"

namespace app {

// One JSON object a line (LF) for each row, in UTF-8:
//   {"id":1,"keyword":"词一","count":1234567,"status":"成功","http_status":200,"reason":null}
// The ID and the count are numbers where they are exact (as a workbook holds them), a count
// that is not one stays a string, and a row without a count has null. `http_status` is the
// engine's last answer's (null when none came), `reason` why no page came (null when one did or
// none is known). Files of several writers join by concatenation: there is no header.
// With several engines the four give way to objects keyed by engine name:
//   {"id":1,"keyword":"词一","counts":{"baidu":123,"sogou":null},"statuses":{…},
//    "http_statuses":{…},"reasons":{…}}
// With the change shown, the count is followed by the keyword's previous counted result and the
// difference (null when there is none): "count":1234,"previous":1200,"change":34, and with
// several engines "previous":{"baidu":1200,…},"changes":{"baidu":34,…} after the counts.
// A list of pages has, in the count's place, whether the page is indexed (null when that is not
// known), the indexed item's title and the address the engine showed:
//   "indexed":true,"title":"…","shown_address":"https://…"; with several engines "indexed",
// "titles" and "shown_addresses" keyed by engine name.
std::string JsonlLine(const ExportRow& row, std::span<const ExportEngine> engines = {},
                      ExportColumns columns = {});

// A JSON string of UTF-8 text, quotes included.
std::string JsonString(std::string_view utf8);

// Writes every row's line to `fd`; false with the reason in `message` when a write fails.
bool WriteJsonlRows(std::span<const ExportRow> rows, int fd, std::string& message,
                    std::span<const ExportEngine> engines = {}, ExportColumns columns = {});

}  // namespace app
