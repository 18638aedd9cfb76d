// A text laid out once, measured, then drawn somewhere else: the picture and the measures are
// those of laying it out afresh with the drawing's arguments, whether its lines could be kept
// or had to be broken, trimmed or shaped again.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/gfx/font.h"
#include "platform/gfx/font_config.h"
#include "platform/gfx/graphics.h"
#include "platform/gfx/prepared_text.h"

namespace platform::gfx {
namespace {

constexpr Argb kWhite = 0xFFFFFFFF;
constexpr int kWidth = 200;
constexpr int kHeight = 60;

// A family that is not found is recorded as a test failure.
Font MakeFont(std::u16string_view family, float size = 12, int style = 0) {
  std::optional<FontFamily> f = FontFamily::find(family);
  EXPECT_TRUE(f.has_value());
  return *Font::create(*f, size, style);
}

Bitmap Blank() {
  Bitmap b = Bitmap::create(kWidth, kHeight);
  Graphics(b).clear(kWhite);
  return b;
}

// Compares height, stride and every byte of height × stride, so any difference in any pixel
// counts.
bool SamePixels(const Bitmap& a, const Bitmap& b) {
  return a.height() == b.height() && a.stride() == b.stride() &&
         std::memcmp(a.pixels(), b.pixels(), static_cast<std::size_t>(a.height()) * a.stride()) ==
             0;
}

// Ink is anything that differs from a freshly cleared white bitmap of the same size.
bool Inked(const Bitmap& b) {
  Bitmap blank = Blank();
  return !SamePixels(b, blank);
}

// A single-line cell: no wrapping, trailing spaces measured, and text that does not fit ends in an
// ellipsis character.
StringFormat CellFormat() {
  StringFormat format;
  format.flags = kStringFormatNoWrap | kStringFormatMeasureTrailingSpaces;
  format.trimming = StringTrimming::ellipsis_character;
  return format;
}

class PreparedTextTest : public testing::Test {
 protected:
  void SetUp() override {
    // SHOULU_FONTS_DIR comes from the build; without this config the named families below could
    // not be found, so a failure here stops the test.
    ASSERT_TRUE(LoadFontConfigFile(std::string(SHOULU_FONTS_DIR) + "/fonts.conf"));
  }
};

// A text prepared with one box and format and then drawn with another, to compare with drawing it
// fresh using the second pair.
struct Case {
  const char* name;
  std::u16string text;
  RectF prepared_in;
  StringFormat prepared_with;
  RectF drawn_in;
  StringFormat drawn_with;
};

std::vector<Case> Cases() {
  StringFormat centred = CellFormat();
  centred.alignment = StringAlignment::center;
  StringFormat far = CellFormat();
  far.alignment = StringAlignment::far;
  far.line_alignment = StringAlignment::far;
  StringFormat wrapping;
  wrapping.trimming = StringTrimming::ellipsis_word;
  StringFormat limited;
  limited.flags = kStringFormatLineLimit;
  StringFormat hotkey = CellFormat();
  hotkey.hotkey_prefix = HotkeyPrefix::show;
  StringFormat path = CellFormat();
  path.trimming = StringTrimming::ellipsis_path;
  // Longer than every cell used with it, so each case with this text has to trim it.
  const std::u16string long_text = u"苹果手机价格 and a keyword far too long for the cell";
  return {
      {"same place",
       u"苹果手机价格12",
       {4, 2, 180, 20},
       CellFormat(),
       {4, 2, 180, 20},
       CellFormat()},
      {"fits both, moved and narrowed",
       u"12,345,678",
       {4, 2, 180, 20},
       CellFormat(),
       {30, 20, 120, 22},
       CellFormat()},
      {"alignment changed after measuring",
       u"12,345,678",
       {4, 2, 180, 20},
       CellFormat(),
       {5, 2, 179, 18},
       centred},
      {"far corner", u"收录量", {0, 0, 0, 0}, CellFormat(), {10, 10, 150, 40}, far},
      {"measured wide, drawn too narrow: trimmed",
       long_text,
       {2, 2, 196, 20},
       CellFormat(),
       {3, 2, 90, 20},
       CellFormat()},
      {"measured trimmed, drawn wide enough",
       u"苹果手机价格123",
       {2, 2, 40, 20},
       CellFormat(),
       {2, 2, 190, 20},
       CellFormat()},
      {"unlimited, then trimmed",
       long_text,
       {0, 0, 0, 0},
       CellFormat(),
       {0, 0, 60, 20},
       CellFormat()},
      {"trimmed in the middle", long_text, {0, 0, 190, 20}, path, {0, 0, 100, 20}, path},
      {"wrapped anew",
       u"one two three four five six seven",
       {2, 2, 190, 50},
       wrapping,
       {2, 2, 70, 50},
       wrapping},
      {"paragraphs cut by a lower box",
       u"one\ntwo\nthree",
       {2, 2, 190, 58},
       wrapping,
       {2, 2, 190, 20},
       wrapping},
      {"whole lines only",
       u"one two three four",
       {2, 2, 190, 58},
       limited,
       {2, 2, 60, 22},
       limited},
      {"prefix shown after measuring without",
       u"&Open",
       {2, 2, 100, 20},
       CellFormat(),
       {2, 2, 100, 20},
       hotkey},
      {"empty", u"", {2, 2, 100, 20}, CellFormat(), {2, 2, 50, 20}, CellFormat()},
  };
}

// Each case draws the same text twice: once with draw_string as the reference, and once by
// preparing it and then drawing it with different arguments.
TEST_F(PreparedTextTest, DrawnAsTheTextLaidOutAfreshWouldBe) {
  const Font font = MakeFont(u"微软雅黑");
  const SolidBrush brush{0xFF202020};
  for (const Case& c : Cases()) {
    Bitmap expected = Blank();
    {
      Graphics g(expected);
      g.set_text_rendering_hint(TextRenderingHint::anti_alias_grid_fit);
      g.draw_string(c.text, font, c.drawn_in, c.drawn_with, brush);
    }
    Bitmap shown = Blank();
    Graphics g(shown);
    g.set_text_rendering_hint(TextRenderingHint::anti_alias_grid_fit);
    PreparedText prepared = g.prepare_text(c.text, font, c.prepared_in, c.prepared_with);
    // What measuring gives where it was prepared.
    StringFormat whole = c.prepared_with;
    // A range covering the whole text, in UTF-16 units, so the measured region can be compared
    // with measure_character_ranges.
    whole.measurable_ranges = {{0, static_cast<int>(c.text.size())}};
    EXPECT_EQ(prepared.bounds(), g.measure_string(c.text, font, c.prepared_in, c.prepared_with))
        << c.name;
    EXPECT_EQ(prepared.range_region(whole.measurable_ranges[0]).bounds(),
              g.measure_character_ranges(c.text, font, c.prepared_in, whole)[0].bounds())
        << c.name;
    g.draw_prepared(prepared, c.drawn_in, c.drawn_with, brush);
    EXPECT_TRUE(SamePixels(shown, expected)) << c.name;
    EXPECT_EQ(Inked(shown), !c.text.empty()) << c.name;
    // Measured again after drawing: as laid out afresh where it was drawn.
    EXPECT_EQ(prepared.bounds(), g.measure_string(c.text, font, c.drawn_in, c.drawn_with))
        << c.name;
  }
}

// The narrow draw trims the text; drawing in the wide box afterwards must show the whole caption
// again, not the trimmed lines.
TEST_F(PreparedTextTest, DrawnAgainWhereItWasFirstPreparedAfterBeingTrimmedElsewhere) {
  const Font font = MakeFont(u"Tahoma");
  const std::u16string text = u"A caption that fits only the wider box";
  const RectF wide{2, 2, 196, 20};
  const RectF narrow{2, 30, 80, 20};
  const SolidBrush brush{0xFF000000};
  Bitmap expected = Blank();
  {
    Graphics g(expected);
    g.draw_string(text, font, narrow, CellFormat(), brush);
    g.draw_string(text, font, wide, CellFormat(), brush);
  }
  Bitmap shown = Blank();
  Graphics g(shown);
  PreparedText prepared = g.prepare_text(text, font, wide, CellFormat());
  g.draw_prepared(prepared, narrow, CellFormat(), brush);
  g.draw_prepared(prepared, wide, CellFormat(), brush);
  EXPECT_TRUE(SamePixels(shown, expected));
}

// Prepared on a Graphics with the anti-alias hint, the text must still be drawn with the
// single-bit hint of the Graphics it is drawn on.
TEST_F(PreparedTextTest, DrawnWithTheHintOfTheGraphicsItIsDrawnOn) {
  const Font font = MakeFont(u"Tahoma");
  const std::u16string text = u"Single bit";
  const RectF box{2, 2, 150, 20};
  const SolidBrush brush{0xFF000000};
  Bitmap expected = Blank();
  {
    Graphics g(expected);
    g.set_text_rendering_hint(TextRenderingHint::single_bit_per_pixel_grid_fit);
    g.draw_string(text, font, box, CellFormat(), brush);
  }
  Bitmap measuring = Blank();
  Graphics smooth(measuring);
  smooth.set_text_rendering_hint(TextRenderingHint::anti_alias);
  PreparedText prepared = smooth.prepare_text(text, font, box, CellFormat());
  Bitmap shown = Blank();
  Graphics g(shown);
  g.set_text_rendering_hint(TextRenderingHint::single_bit_per_pixel_grid_fit);
  g.draw_prepared(prepared, box, CellFormat(), brush);
  EXPECT_TRUE(SamePixels(shown, expected));
}

TEST_F(PreparedTextTest, WithoutAFontOrAUsableRectangleNothingIsLaidOutOrDrawn) {
  const Font font = MakeFont(u"Tahoma");
  Bitmap shown = Blank();
  Graphics g(shown);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A NaN position is refused: the result is empty, with zero bounds and no region for any range.
  PreparedText refused = g.prepare_text(u"abc", font, {nan, 0, 50, 20}, CellFormat());
  EXPECT_TRUE(refused.empty());
  EXPECT_EQ(refused.bounds(), RectF{});
  EXPECT_TRUE(refused.range_region({0, 3}).empty());
  g.draw_prepared(refused, {2, 2, 100, 20}, CellFormat(), SolidBrush{0xFF000000});
  EXPECT_FALSE(Inked(shown));
  // Prepared well, drawn in an unusable rectangle: nothing.
  PreparedText prepared = g.prepare_text(u"abc", font, {2, 2, 100, 20}, CellFormat());
  ASSERT_FALSE(prepared.empty());
  // An infinite width when drawing is rejected as well, even for a text prepared in a usable box.
  g.draw_prepared(prepared, {0, 0, std::numeric_limits<float>::infinity(), 20}, CellFormat(),
                  SolidBrush{0xFF000000});
  EXPECT_FALSE(Inked(shown));
}

// A kept layout taken again, somewhere else in a box of the same size, measures and draws as a
// text laid out afresh there.
TEST_F(PreparedTextTest, AKeptLayoutTakenAgainIsTheTextLaidOutAfresh) {
  const Font font = MakeFont(u"微软雅黑");
  const SolidBrush brush{0xFF202020};
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    PreparedTextCache cache;
    Bitmap first = Blank();
    Graphics g1(first);
    g1.set_text_rendering_hint(TextRenderingHint::anti_alias_grid_fit);
    bool laid_out = false;
    // The first request to an empty cache always lays out and reports that through laid_out.
    g1.draw_prepared(cache.prepare(g1, c.text, font, c.prepared_in, c.prepared_with, &laid_out),
                     c.drawn_in, c.drawn_with, brush);
    EXPECT_TRUE(laid_out);

    // Taken again lower down, as the same cell text in another row.
    const auto lower = [](RectF r) {
      // Moved down by 17 at the same size, as the same text in another row of the grid.
      r.y += 17;
      return r;
    };
    Bitmap expected = Blank();
    {
      Graphics g(expected);
      g.set_text_rendering_hint(TextRenderingHint::anti_alias_grid_fit);
      g.draw_string(c.text, font, lower(c.drawn_in), c.drawn_with, brush);
    }
    Bitmap shown = Blank();
    Graphics g(shown);
    g.set_text_rendering_hint(TextRenderingHint::anti_alias_grid_fit);
    PreparedText& again =
        cache.prepare(g, c.text, font, lower(c.prepared_in), c.prepared_with, &laid_out);
    // The box size, text, font, format and hint all match, so the kept layout is reused, yet its
    // bounds and pixels must match a fresh layout at the new position.
    EXPECT_FALSE(laid_out);
    EXPECT_EQ(again.bounds(),
              g.measure_string(c.text, font, lower(c.prepared_in), c.prepared_with));
    g.draw_prepared(again, lower(c.drawn_in), c.drawn_with, brush);
    EXPECT_TRUE(SamePixels(shown, expected));
  }
}

TEST_F(PreparedTextTest, AKeptLayoutServesOnlyTheSameTextFontHintFormatAndBoxSize) {
  const Font font = MakeFont(u"微软雅黑");
  const Font larger = MakeFont(u"微软雅黑", 14);
  const Font other_family = MakeFont(u"Tahoma");
  Bitmap b = Blank();
  Graphics g(b);
  StringFormat trimmed_by_word = CellFormat();
  trimmed_by_word.trimming = StringTrimming::ellipsis_word;
  const RectF box{2, 2, 120, 20};
  // One request to the cache, with whether it must lay out afresh or reuse a kept layout.
  struct Ask {
    const char* name;
    std::u16string text;
    const Font* font;
    RectF box;
    StringFormat format;
    TextRenderingHint hint;
    bool laid_out;
  };
  const TextRenderingHint smooth = TextRenderingHint::anti_alias_grid_fit;
  const std::vector<Ask> asks = {
      {"first", u"12,345", &font, box, CellFormat(), smooth, true},
      {"moved", u"12,345", &font, {40, 60, 120, 20}, CellFormat(), smooth, false},
      {"another text", u"12,346", &font, box, CellFormat(), smooth, true},
      {"wider box", u"12,345", &font, {2, 2, 121, 20}, CellFormat(), smooth, true},
      {"higher box", u"12,345", &font, {2, 2, 120, 21}, CellFormat(), smooth, true},
      {"larger font", u"12,345", &larger, box, CellFormat(), smooth, true},
      {"other family", u"12,345", &other_family, box, CellFormat(), smooth, true},
      {"other trimming", u"12,345", &font, box, trimmed_by_word, smooth, true},
      {"other hint", u"12,345", &font, box, CellFormat(), TextRenderingHint::anti_alias, true},
      {"first again", u"12,345", &font, {9, 9, 120, 20}, CellFormat(), smooth, false},
  };
  PreparedTextCache cache;
  for (const Ask& a : asks) {
    g.set_text_rendering_hint(a.hint);
    // Set to the opposite of the expected value, so the check proves prepare wrote the flag.
    bool laid_out = !a.laid_out;
    const PreparedText& prepared = cache.prepare(g, a.text, *a.font, a.box, a.format, &laid_out);
    EXPECT_EQ(laid_out, a.laid_out) << a.name;
    EXPECT_EQ(prepared.bounds(), g.measure_string(a.text, *a.font, a.box, a.format)) << a.name;
  }
  // Ten requests, two of them served from the cache ("moved" and "first again"), leave eight kept
  // layouts.
  EXPECT_EQ(cache.size(), 8u);
}

TEST_F(PreparedTextTest, AFullCacheMakesRoomByTheLayoutUsedLongestAgo) {
  const Font font = MakeFont(u"Tahoma");
  Bitmap b = Blank();
  Graphics g(b);
  const RectF box{2, 2, 120, 20};
  // A capacity of two layouts, so the third distinct text evicts the one used longest ago.
  PreparedTextCache cache(2);
  const auto laid_out = [&](std::u16string_view text) {
    bool made = false;
    cache.prepare(g, text, font, box, CellFormat(), &made);
    return made;
  };
  EXPECT_TRUE(laid_out(u"one"));
  EXPECT_TRUE(laid_out(u"two"));
  EXPECT_FALSE(laid_out(u"one"));   // now "two" was used longest ago
  // "one" was just used, so "three" replaces "two", which must then be laid out again.
  EXPECT_TRUE(laid_out(u"three"));  // takes the place of "two"
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_FALSE(laid_out(u"one"));
  EXPECT_TRUE(laid_out(u"two"));
  // What cannot be laid out is never kept.
  bool made = true;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A NaN box gives an empty layout that is not stored: made becomes false and the size stays 2.
  EXPECT_TRUE(cache.prepare(g, u"one", font, {nan, 0, 120, 20}, CellFormat(), &made).empty());
  EXPECT_FALSE(made);
  EXPECT_EQ(cache.size(), 2u);
  // clear drops every kept layout, so "one" has to be laid out afresh.
  cache.clear();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_TRUE(laid_out(u"one"));
}

}  // namespace
}  // namespace platform::gfx
