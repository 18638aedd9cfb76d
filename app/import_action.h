#pragma once

namespace app {

// "导入关键词": asks for a keyword file and refills KeywordList from it.
void OnImportClick();

}  // namespace app
