#pragma once

#include <string>

namespace app {

// "导入关键词": asks for a keyword file and refills KeywordList from it.
void OnImportClick();

// What the import does once a file is chosen: disables ImportButton and lets it repaint, reads
// the file whole, then clears KeywordList and fills it with one row per line of the file (the
// line number, the keyword) and enables the button again. A file that cannot be read or is
// refused leaves the list as it was.
// The keywords read become the run journal's current run.
void ImportKeywordFile(const std::string& path);

}  // namespace app
