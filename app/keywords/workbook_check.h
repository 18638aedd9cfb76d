#pragma once

#include <string>

namespace app {

// Whether a freshly written workbook holds every part whole: each part of the package inflates
// to its recorded size and ends its markup, and the sheet ends with its closing tag. The
// workbook library writes its parts through scratch files without checking those writes, so a
// disk that fills up (or a file size limit) can leave a cut sheet inside a well-formed package;
// this finds it.
bool WorkbookIsComplete(const std::string& path);

}  // namespace app
