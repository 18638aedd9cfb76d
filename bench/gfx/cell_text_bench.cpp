// A list row's three cell texts measured in their boxes and drawn where they go, as the list
// paints a row it has not shown before: laid out once and drawn from that layout, against
// measuring them and then drawing them afresh (two layouts each), in the same run. And rows of
// the view painted again (a hover, a selection, a scroll back) with the layouts kept from their
// last paint, against laying them out once each as a row not shown before.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "frame_baseline.h"
#include "platform/gfx/font_config.h"
#include "platform/gfx/graphics.h"
#include "platform/gfx/prepared_text.h"

namespace platform::gfx::bench {
namespace {

struct Cell {
  RectF box;    // where it is measured
  RectF drawn;  // where it is drawn: narrower by the text's inset
  StringAlignment alignment;
};

constexpr Cell kCells[] = {{{1, 1, 41, 19}, {2, 2, 40, 18}, StringAlignment::center},
                           {{46, 1, 176, 19}, {47, 2, 175, 18}, StringAlignment::near},
                           {{226, 1, 116, 19}, {227, 2, 115, 18}, StringAlignment::center}};

// Texts never seen before, as each new row's are.
std::u16string CellText(int column, int row) {
  const std::u16string number = [&] {
    std::u16string s;
    for (char c : std::to_string(row)) s += static_cast<char16_t>(c);
    return s;
  }();
  if (column == 0) return number;
  if (column == 1) return u"苹果手机价格" + number;
  return number + u",345";
}

struct Row {
  Row() : canvas(Bitmap::create(345, 21)), g(canvas) {
    g.set_text_rendering_hint(TextRenderingHint::anti_alias_grid_fit);
    format.flags = kStringFormatNoWrap | kStringFormatMeasureTrailingSpaces;
    format.trimming = StringTrimming::ellipsis_character;
  }
  Bitmap canvas;
  Graphics g;
  StringFormat format;
};

std::optional<Font> ListFont() {
  if (!LoadFontConfigFile(std::string(SHOULU_FONTS_DIR) + "/fonts.conf")) return std::nullopt;
  const std::optional<FontFamily> f = FontFamily::find(u"微软雅黑");
  if (!f) return std::nullopt;
  return Font::create(*f, 12);
}

void BM_RowCellTexts(benchmark::State& state) {
  const std::optional<Font> font = ListFont();
  if (!font) {
    state.SkipWithError("font missing");
    return;
  }
  Row row;
  const SolidBrush brush{0xFF000000};
  int next = 1;
  // Baseline: each text measured (one layout) and drawn (another layout).
  const auto twice = [&](int r) {
    for (int c = 0; c < 3; ++c) {
      const std::u16string text = CellText(c, r);
      StringFormat measuring = row.format;
      measuring.measurable_ranges = {{0, static_cast<int>(text.size())}};
      benchmark::DoNotOptimize(
          row.g.measure_character_ranges(text, *font, kCells[c].box, measuring));
      row.format.alignment = kCells[c].alignment;
      row.g.draw_string(text, *font, kCells[c].drawn, row.format, brush);
    }
  };
  const auto once = [&](int r) {
    for (int c = 0; c < 3; ++c) {
      const std::u16string text = CellText(c, r);
      PreparedText prepared = row.g.prepare_text(text, *font, kCells[c].box, row.format);
      benchmark::DoNotOptimize(prepared.range_region({0, static_cast<int>(text.size())}));
      row.format.alignment = kCells[c].alignment;
      row.g.draw_prepared(prepared, kCells[c].drawn, row.format, brush);
    }
  };
  double baseline = 0;
  double measured = 0;
  for (auto _ : state) {
    constexpr int kRows = 200;
    double start = ThreadSeconds();
    for (int i = 0; i < kRows; ++i) twice(next + i);
    baseline += ThreadSeconds() - start;
    start = ThreadSeconds();
    for (int i = 0; i < kRows; ++i) once(next + kRows + i);
    measured += ThreadSeconds() - start;
    next += 2 * kRows;
  }
  state.counters["x_baseline"] = measured / baseline;
  state.counters["row_us"] = measured / static_cast<double>(state.iterations()) / 200 * 1e6;
  state.counters["baseline_row_us"] =
      baseline / static_cast<double>(state.iterations()) / 200 * 1e6;
}
BENCHMARK(BM_RowCellTexts)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RowCellTextsPaintedAgain(benchmark::State& state) {
  const std::optional<Font> font = ListFont();
  if (!font) {
    state.SkipWithError("font missing");
    return;
  }
  Row row;
  const SolidBrush brush{0xFF000000};
  constexpr int kViewRows = 12;  // the rows the keyword list shows at once
  PreparedTextCache kept;
  std::vector<std::u16string> texts;
  for (int r = 1; r <= kViewRows; ++r) {
    for (int c = 0; c < 3; ++c) texts.push_back(CellText(c, r));
  }
  const auto paint = [&](const std::u16string& text, int c, PreparedText& prepared) {
    benchmark::DoNotOptimize(prepared.range_region({0, static_cast<int>(text.size())}));
    row.format.alignment = kCells[c].alignment;
    row.g.draw_prepared(prepared, kCells[c].drawn, row.format, brush);
  };
  const auto fresh = [&] {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const int c = static_cast<int>(i % 3);
      PreparedText prepared = row.g.prepare_text(texts[i], *font, kCells[c].box, row.format);
      paint(texts[i], c, prepared);
    }
  };
  const auto again = [&] {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const int c = static_cast<int>(i % 3);
      paint(texts[i], c, kept.prepare(row.g, texts[i], *font, kCells[c].box, row.format));
    }
  };
  again();  // the view's first paint fills the cache
  double baseline = 0;
  double measured = 0;
  for (auto _ : state) {
    double start = ThreadSeconds();
    for (int i = 0; i < 20; ++i) fresh();
    baseline += ThreadSeconds() - start;
    start = ThreadSeconds();
    for (int i = 0; i < 20; ++i) again();
    measured += ThreadSeconds() - start;
  }
  state.counters["x_baseline"] = measured / baseline;
  state.counters["row_us"] =
      measured / static_cast<double>(state.iterations()) / (20 * kViewRows) * 1e6;
  state.counters["baseline_row_us"] =
      baseline / static_cast<double>(state.iterations()) / (20 * kViewRows) * 1e6;
}
BENCHMARK(BM_RowCellTextsPaintedAgain)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace platform::gfx::bench

BENCHMARK_MAIN();
