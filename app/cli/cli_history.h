#pragma once

namespace app::cli {

// `shoulu history [--keyword TEXT] [--template TEXT] [--engines NAME,...] [--since DATE]
// [--format csv|jsonl]`: every point the journal keeps of the keywords' counts, a keyword's
// (template's, engine's) points together and oldest first, on standard output. argv[0] is the
// word "history".
int RunHistory(int argc, char** argv);

}  // namespace app::cli
