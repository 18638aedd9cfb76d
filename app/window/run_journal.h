#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/keywords/keyword_export.h"

namespace app {

// Opens the program's run journal at `path` and restores its latest run into KeywordList: the
// rows as they were, counts and outcomes included. When rows of that run are still not asked
// or failed, the title says so ("上次查询未完成：35/120", the rows with a result of the rows)
// and the window menu offers "继续查询" and "重查失败行". A journal that cannot be used is
// said once, on the standard error and in the title, and the program goes on without it.
void OpenRunJournal(const std::filesystem::path& path);

// The import's record: the keywords it put into the list become the journal's current run,
// whose results the query runs record from now on; written on the journal's own thread. None
// of this without a journal.
void RecordImportedRun(std::vector<std::string> keywords, const std::filesystem::path& source);
// The list no longer holds a run's rows (a file that could not be read): results go nowhere.
void ForgetCurrentRun();

// "继续查询": asks the rows still not asked, in list order. "重查失败行": asks again the rows
// whose last ask failed (neither a count nor a page without one).
void OnContinueQueryItem();
void OnRetryFailedItem();
// "重新解析": reads the kept pages of the journal's latest run again with today's engine files on
// a thread of its own, updates the rows whose reading changes, then refills the list from the
// journal and says in the title how many rows changed. Nothing is asked of any engine; not while
// a run goes on, and no run starts meanwhile.
void OnReparseItem();

// Gives each exported row the previous counted result of each engine (by name, in the columns'
// order) from the journal's history, leaving out the list's own run. False, the rows as they
// were, without a journal whose history can be read.
bool AddPreviousCounts(std::vector<ExportRow>& rows, const std::vector<std::string>& engines);

// Closes the journal (the exit routine's part).
void CloseRunJournal();

}  // namespace app
