#pragma once

#include <string>
#include <vector>

namespace app::cli {

// A command line as systemd's ExecStart= reads it back into these very words: a word with
// anything but letters, digits, bytes of UTF-8 and _-+=:,./@ is put in double quotes with \ and
// " escaped and control characters written as C escapes; % is doubled (else a specifier) and $
// too (else a variable), whether quoted or not.
std::string QuoteForExecStart(const std::vector<std::string>& words);

// A command line as cron hands it to /bin/sh: each word that needs it in single quotes, and
// every % escaped, since an unescaped one ends the command for cron.
std::string QuoteForCrontab(const std::vector<std::string>& words);

}  // namespace app::cli
