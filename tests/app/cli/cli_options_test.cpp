/*
 * Checks how ParseArguments turns a command line into CliOptions or a usage failure, and how
 * ParseShard reads a k/n shard. The Parse helper puts a program name in front and builds an argv
 * from strings, so every test goes through the same entry point a process would. Tests compare the
 * chosen output format, the ordered settings pairs, the flag booleans, shard and progress mode,
 * and for refused input the exit status kExitUsage and the message captured from standard error.
 */
#include "app/cli/cli_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace app::cli {
namespace {

// Takes args by value so the program name can be inserted at the front; argv holds pointers into
// those strings, which stay alive until ParseArguments returns because both live to the end of
// this function.
ParsedArguments Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "shoulu");
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return ParseArguments(static_cast<int>(argv.size()), argv.data());
}

// Format precedence: --format wins, else the --output extension matched without regard to case
// (r.XLSX gives xlsx), else csv. A dot in a folder name (a.b/) is not taken as the extension. No
// --output, or an output of "-", means standard output, and an unknown extension like r.data is
// accepted once --format names the format.
TEST(CliOptions, FormatComesFromTheFlagElseTheNameElseCsv) {
  struct Case {
    std::vector<std::string> args;
    OutputFormat format;
    bool to_standard_output;
  };
  const Case cases[] = {
      {{"--input", "k.txt"}, OutputFormat::csv, true},
      {{"--input", "k.txt", "--format", "jsonl"}, OutputFormat::jsonl, true},
      {{"--input", "k.txt", "--output", "r.XLSX"}, OutputFormat::xlsx, false},
      {{"--input", "k.txt", "--output", "a.b/r.jsonl"}, OutputFormat::jsonl, false},
      {{"--input", "k.txt", "--output", "r.csv", "--format", "jsonl"}, OutputFormat::jsonl, false},
      {{"--input", "k.txt", "--output", "r.data", "--format", "xlsx"}, OutputFormat::xlsx, false},
      {{"--input", "-", "--output", "-", "--format", "csv"}, OutputFormat::csv, true},
  };
  for (const Case& c : cases) {
    const ParsedArguments parsed = Parse(c.args);
    // ASSERT stops the whole test at the first refused case; the last argument is streamed to show
    // which case it was.
    ASSERT_TRUE(parsed.options) << c.args.back();
    EXPECT_EQ(parsed.options->format, c.format) << c.args.back();
    EXPECT_EQ(parsed.options->ToStandardOutput(), c.to_standard_output) << c.args.back();
  }
}

// Without run flags settings stays empty. Given flags become pairs in the order given, with names
// as settings keys (--max-blocks becomes max_blocks), while --resume, --retry-failed, --shard,
// --progress and --quiet become fields instead. --resume is given here because --retry-failed
// alone is a usage error.
TEST(CliOptions, RunSettingsStayEmptyUnlessGiven) {
  const ParsedArguments plain = Parse({"--input", "k.txt"});
  ASSERT_TRUE(plain.options);
  EXPECT_TRUE(plain.options->settings.empty());

  const ParsedArguments given =
      Parse({"--input", "k.txt", "--delay", "1.25", "--cooldown", "600", "--max-blocks", "3",
             "--template", "site:{keyword}", "--resume", "--retry-failed", "--shard", "2/5",
             "--progress", "jsonl", "--quiet"});
  ASSERT_TRUE(given.options);
  const CliOptions& o = *given.options;
  using Setting = std::pair<std::string, std::string>;
  // ElementsAre also checks order, so the pairs must follow the order the flags appeared in.
  EXPECT_THAT(o.settings, ::testing::ElementsAre(
                              Setting{"delay", "1.25"}, Setting{"cooldown", "600"},
                              Setting{"max_blocks", "3"}, Setting{"template", "site:{keyword}"}));
  EXPECT_TRUE(o.resume && o.retry_failed && o.quiet);
  EXPECT_EQ(o.shard.index, 2);
  EXPECT_EQ(o.shard.count, 5);
  EXPECT_EQ(o.progress, ProgressMode::jsonl);
}

// A shard k/n is taken only when 0 <= k < n and n is at most a million: 999999/1000000 is the
// largest taken, while 0/1000001 and 1/2147483647 are refused, and 1/99999999999, past what an int
// holds, must be refused rather than wrapped.
TEST(CliOptions, AShardIsKOfAtMostAMillion) {
  const struct {
    const char* text;
    bool taken;
  } cases[] = {{"0/1", true},           {"999999/1000000", true},
               {"0/1000001", false},    {"1/2147483647", false},
               {"1/2", true},           {"2/2", false},
               {"-1/2", false},         {"1/0", false},
               {"1/99999999999", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(ParseShard(c.text).has_value(), c.taken) << c.text;
  }
  // A shard that ParseShard refuses reaches ParseArguments as exit status kExitUsage.
  const ParsedArguments refused = Parse({"--input", "k.txt", "--shard", "1/2147483647"});
  EXPECT_EQ(refused.exit_status, kExitUsage);
}

// A relative proxy list is taken from the working folder, as the settings file cannot be.
TEST(CliOptions, AProxyListFlagBecomesAWholePath) {
  // A relative path is joined to the working folder with a slash, an absolute one is kept, and one
  // starting with ~ is kept as written, not expanded.
  const std::string here = std::filesystem::current_path().string();
  const struct {
    const char* given;
    std::string taken;
  } cases[] = {{"proxies.txt", here + "/proxies.txt"},
               {"/etc/shoulu/proxies.txt", "/etc/shoulu/proxies.txt"},
               {"~/proxies.txt", "~/proxies.txt"}};
  for (const auto& c : cases) {
    const ParsedArguments parsed = Parse({"--input", "k.txt", "--proxy-file", c.given});
    ASSERT_TRUE(parsed.options) << c.given;
    using Setting = std::pair<std::string, std::string>;
    // The path arrives as the proxy_file setting, the only pair since no other run flag is given.
    EXPECT_THAT(parsed.options->settings, ::testing::ElementsAre(Setting{"proxy_file", c.taken}));
  }
}

// Any missing part, extra part, sign, space or letter refuses the whole value rather than reading
// up to the bad character, so "1 /2" fails and "1/2/3" does not yield 1/2.
TEST(CliOptions, ValuesParseOnlyWhenWhole) {
  const std::optional<Shard> last = ParseShard("9/10");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->index, 9);
  for (const char* bad : {"1/1", "0/0", "-1/2", "1", "1/", "/2", "1/2/3", "a/b", "1 /2"}) {
    EXPECT_FALSE(ParseShard(bad)) << bad;
  }
}

// --cooldown and --delay take what the settings file takes, up to a day and an hour: a value
// past them is a usage error naming the flag, the value and the bound.
TEST(CliOptions, RunSettingsPastTheirBoundsAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    bool taken;
    std::string said;
  };
  // Bounds are inclusive: 86400 and 3600 are taken. --delay also takes a range lo-hi with both
  // ends inside 0 to 3600 and the exact word auto, but not a fraction past the bound, a range end
  // past it, or a longer word starting with auto.
  const Case cases[] = {
      {{"--cooldown", "86400"}, true, ""},
      {{"--cooldown", "12000000000"},
       false,
       "--cooldown 12000000000: not a number of seconds "
       "from 0 to 86400"},
      {{"--delay", "3600"}, true, ""},
      {{"--delay", "0-3600"}, true, ""},
      {{"--delay", "auto"}, true, ""},
      {{"--delay", "automatic"}, false, "--delay automatic: not seconds from 0 to 3600"},
      {{"--delay", "3600.5"}, false, "--delay 3600.5: not seconds from 0 to 3600"},
      {{"--delay", "1-86400"}, false, "--delay 1-86400: not seconds from 0 to 3600"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--input", "k.txt"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Capture must begin before Parse so its message is caught; GetCapturedStderr ends the
    // capture, so each case reads only its own text.
    testing::internal::CaptureStderr();
    const ParsedArguments parsed = Parse(args);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(parsed.options.has_value(), c.taken) << c.args.back();
    // A taken value leaves exit_status at 0.
    EXPECT_EQ(parsed.exit_status, c.taken ? 0 : kExitUsage) << c.args.back();
    if (!c.taken) {
      EXPECT_THAT(said, ::testing::HasSubstr(c.said));
    }
  }
}

// Every refusal gives kExitUsage with no options and a message on standard error starting "shoulu:
// " that quotes the last argument, so each case ends with the piece at fault: an unknown
// extension, xlsx to standard output, --retry-failed without --resume, a zero or fractional block
// limit, a template without {keyword}, a reversed delay range, or a stray argument.
TEST(CliOptions, UsageErrorsAnswer64) {
  const std::vector<std::vector<std::string>> cases = {
      {},  // no --input
      {"--input", "k.txt", "--output", "r.txt"},
      {"--input", "k.txt", "--format", "xlsx"},
      {"--input", "k.txt", "--output", "-", "--format", "xlsx"},
      {"--input", "k.txt", "--retry-failed"},
      {"--input", "k.txt", "--max-blocks", "0"},
      {"--input", "k.txt", "--max-blocks", "2.5"},
      {"--input", "k.txt", "--template", "e.test/s"},
      {"--input", "k.txt", "--delay", "7-3"},
      {"--input", "k.txt", "--cooldown", "soon"},
      {"--input", "k.txt", "--progress", "bars"},
      {"--input", "k.txt", "--shard", "2/2"},
      {"--input", "k.txt", "extra"},
  };
  for (const auto& args : cases) {
    testing::internal::CaptureStderr();
    const ParsedArguments parsed = Parse(args);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.exit_status, kExitUsage);
    // rfind starting at position 0 can only match at the start, so this checks the prefix.
    EXPECT_EQ(said.rfind("shoulu: ", 0), 0u) << said;
    if (!args.empty()) {
      // The empty case has no last argument to look for.
      EXPECT_NE(said.find(args.back()), std::string::npos) << said;
    }
  }
}

}  // namespace
}  // namespace app::cli
