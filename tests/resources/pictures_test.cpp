/*
 * Checks the embedded pictures at three levels: PNG header fields read straight from the bytes,
 * decoding through picgen into cairo image surfaces, and the pixel content of the caption-button
 * strip, the check-box strip and the menu icons. kPngs lists each PNG with its expected size and
 * says whether it is stored without the PNG signature. ReadIhdr and ReadJpegMarkers parse just
 * enough of each format to read its header facts. Pixels reads, sums and compares areas of a
 * decoded ARGB32 surface, and kButtons gives the columns by which the caption tests cut the strip.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "resources/generator/picture_decoding.h"
#include "resources/pictures.h"

namespace {

using picgen::SurfacePtr;

// Reads four bytes starting at at as a big-endian value; the caller must ensure that at + 3 lies
// inside bytes.
std::uint32_t BigEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) |
         bytes[at + 3];
}

// The standard eight-byte PNG signature, compared against the start of each picture.
constexpr std::uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

struct PngHeader {
  std::uint32_t width = 0, height = 0;
  int bit_depth = 0, colour_type = 0;
};

// Reads IHDR from PNG data that starts at its first chunk.
PngHeader ReadIhdr(std::span<const std::uint8_t> chunks) {
  // The first chunk is a 4-byte length, a 4-byte type and 13 data bytes, so at least 21 bytes are
  // needed. Width sits at offset 8, height at 12, bit depth at 16 and colour type at 17. Anything
  // else returns the all-zero header, which fails the size checks.
  PngHeader h;
  if (chunks.size() < 8 + 13 || BigEndian32(chunks, 0) != 13 ||
      std::memcmp(chunks.data() + 4, "IHDR", 4) != 0) {
    return h;
  }
  h.width = BigEndian32(chunks, 8);
  h.height = BigEndian32(chunks, 12);
  h.bit_depth = chunks[16];
  h.colour_type = chunks[17];
  return h;
}

struct PngCase {
  const char* name;
  std::span<const std::uint8_t> bytes;
  // True when the bytes begin directly with the IHDR chunk instead of the signature.
  bool stored_without_signature;
  std::uint32_t width, height;
};

// Every PNG that the size, decoding and menu-box tests cover must be listed here.
const PngCase kPngs[] = {
    {"CaptionButtons", resources::CaptionButtons(), true, 729, 20},
    {"CaptionButtons2x", resources::CaptionButtons2x(), true, 1458, 40},
    {"CheckBoxes", resources::CheckBoxes(), true, 68, 17},
    {"CheckBoxes2x", resources::CheckBoxes2x(), true, 136, 34},
    {"CheckMark", resources::CheckMark(), false, 20, 20},
    {"CheckMark2x", resources::CheckMark2x(), false, 40, 40},
    {"MenuIconTopMost", resources::MenuIconTopMost(), false, 22, 22},
    {"MenuIconTopMost2x", resources::MenuIconTopMost2x(), false, 44, 44},
    {"MenuIconNotTopMost", resources::MenuIconNotTopMost(), false, 22, 22},
    {"MenuIconNotTopMost2x", resources::MenuIconNotTopMost2x(), false, 44, 44},
    {"MenuIconContactQq", resources::MenuIconContactQq(), false, 20, 20},
    {"MenuIconContactQq2x", resources::MenuIconContactQq2x(), false, 40, 40},
    {"MenuIconContactWw", resources::MenuIconContactWw(), false, 25, 25},
    {"MenuIconContactWw2x", resources::MenuIconContactWw2x(), false, 50, 50},
    {"MenuIconOpenSite", resources::MenuIconOpenSite(), false, 22, 22},
    {"MenuIconOpenSite2x", resources::MenuIconOpenSite2x(), false, 44, 44},
    {"ProgramIcon16", resources::ProgramIcon16(), false, 16, 16},
    {"ProgramIcon20", resources::ProgramIcon20(), false, 20, 20},
    {"ProgramIcon20At2x", resources::ProgramIcon20At2x(), false, 40, 40},
    {"ProgramIcon22", resources::ProgramIcon22(), false, 22, 22},
    {"ProgramIcon24", resources::ProgramIcon24(), false, 24, 24},
    {"ProgramIcon32", resources::ProgramIcon32(), false, 32, 32},
    {"ProgramIcon48", resources::ProgramIcon48(), false, 48, 48},
    {"ProgramIcon64", resources::ProgramIcon64(), false, 64, 64},
    {"ProgramIcon128", resources::ProgramIcon128(), false, 128, 128},
    {"ProgramIcon256", resources::ProgramIcon256(), false, 256, 256},
};

TEST(PicturesTest, PngsHaveTheirSizeAsEightBitRgbaAndStoredFormOfTheSignature) {
  for (const PngCase& c : kPngs) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.bytes.size(), 8u);
    const bool has_signature =
        std::equal(std::begin(kSignature), std::end(kSignature), c.bytes.begin());
    EXPECT_EQ(has_signature, !c.stored_without_signature);
    // Skipping the eight signature bytes when they are present means ReadIhdr always starts at the
    // first chunk.
    const PngHeader h = ReadIhdr(has_signature ? c.bytes.subspan(8) : c.bytes);
    EXPECT_EQ(h.width, c.width);
    EXPECT_EQ(h.height, c.height);
    EXPECT_EQ(h.bit_depth, 8);
    EXPECT_EQ(h.colour_type, 6);  // RGBA
  }
}

TEST(PicturesTest, StripsDecodeOnlyWithTheSignatureAdded) {
  for (const PngCase& c : kPngs) {
    SCOPED_TRACE(c.name);
    const auto decoded = picgen::DecodePng(c.bytes, c.stored_without_signature);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(cairo_image_surface_get_width(decoded->get()), static_cast<int>(c.width));
    EXPECT_EQ(cairo_image_surface_get_height(decoded->get()), static_cast<int>(c.height));
    // For the strips, decoding with the flag false must fail, which shows that the flag is what
    // makes them decodable.
    if (c.stored_without_signature) {
      EXPECT_FALSE(picgen::DecodePng(c.bytes, false).has_value());
    }
  }
}

// Walks the JPEG markers up to the first frame header.
struct JpegFacts {
  bool exif = false;
  bool jfif = false;
  int frame_marker = 0;
  int width = 0, height = 0, components = 0;
};

JpegFacts ReadJpegMarkers(std::span<const std::uint8_t> b) {
  JpegFacts facts;
  // A JPEG must start with the FF D8 marker; otherwise all facts stay at their defaults.
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return facts;
  std::size_t at = 2;
  while (at + 4 <= b.size() && b[at] == 0xFF) {
    const int marker = b[at + 1];
    // The big-endian length counts its own two bytes but not the FF and marker bytes. The body
    // therefore starts at at + 4 and the next marker at at + 2 + length: a segment at 2 with
    // length 16 is followed by one at 20.
    const std::size_t length = (b[at + 2] << 8) | b[at + 3];
    // A segment that runs past the end stops the walk, keeping whatever was found so far.
    if (at + 2 + length > b.size()) break;
    const std::uint8_t* body = b.data() + at + 4;
    // A length of at least 8 covers the two length bytes and the six-byte Exif tag; the JFIF check
    // below needs 2 + 5.
    if (marker == 0xE1 && length >= 8 && std::memcmp(body, "Exif\0\0", 6) == 0) facts.exif = true;
    if (marker == 0xE0 && length >= 7 && std::memcmp(body, "JFIF\0", 5) == 0) facts.jfif = true;
    // C0 to CF are frame headers except C4, C8 and CC, which JPEG uses for other segments.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      facts.frame_marker = marker;
      // body[0] is the sample precision, which is not read. Height and then width follow as
      // big-endian pairs, then the component count.
      facts.height = (body[1] << 8) | body[2];
      facts.width = (body[3] << 8) | body[4];
      facts.components = body[5];
      break;
    }
    at += 2 + length;
  }
  return facts;
}

TEST(PicturesTest, BackgroundIsABaselineJpegWithExifOf450By380InThreeComponents) {
  const JpegFacts facts = ReadJpegMarkers(resources::WindowBackground());
  EXPECT_EQ(facts.frame_marker, 0xC0);  // baseline DCT
  EXPECT_TRUE(facts.exif);
  EXPECT_FALSE(facts.jfif);
  EXPECT_EQ(facts.width, 450);
  EXPECT_EQ(facts.height, 380);
  EXPECT_EQ(facts.components, 3);
  const auto decoded = picgen::DecodeJpeg(resources::WindowBackground());
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(cairo_image_surface_get_width(decoded->get()), 450);
}

// Pixel access on a decoded ARGB32 surface (premultiplied).
class Pixels {
 public:
  // Flushing makes pending cairo drawing reach pixel memory before it is read.
  explicit Pixels(cairo_surface_t* s)
      : data_(cairo_image_surface_get_data(s)), stride_(cairo_image_surface_get_stride(s)) {
    cairo_surface_flush(s);
  }
  std::uint32_t At(int x, int y) const {
    // The stride is in bytes, so the row is located on the byte pointer before casting; no bounds
    // are checked.
    return reinterpret_cast<const std::uint32_t*>(data_ + y * stride_)[x];
  }
  int Alpha(int x, int y) const { return At(x, y) >> 24; }

  struct Sums {
    long long red = 0, green = 0, blue = 0, opaque = 0;
  };
  // Only pixels with alpha of at least 128 count as opaque and add their premultiplied channels,
  // so faint edge pixels are left out of the colour sums.
  Sums SumOf(int x, int y, int w, int h) const {
    Sums s;
    for (int j = y; j < y + h; ++j) {
      for (int i = x; i < x + w; ++i) {
        const std::uint32_t p = At(i, j);
        if ((p >> 24) < 128) continue;
        ++s.opaque;
        s.red += (p >> 16) & 0xFF;
        s.green += (p >> 8) & 0xFF;
        s.blue += p & 0xFF;
      }
    }
    return s;
  }
  // Compares two w by h areas on the same rows, starting at columns ax and bx, pixel value by
  // pixel value with alpha included.
  bool SameArea(int ax, int bx, int y, int w, int h) const {
    for (int j = y; j < y + h; ++j) {
      for (int i = 0; i < w; ++i) {
        if (At(ax + i, j) != At(bx + i, j)) return false;
      }
    }
    return true;
  }

 private:
  const unsigned char* data_;
  int stride_;
};

SurfacePtr DecodedStrip() {
  auto strip = picgen::DecodePng(resources::CaptionButtons(), true);
  return strip ? std::move(*strip) : SurfacePtr();
}

// The hot look starts at normal_x + width + 1 and the pressed look at normal_x + 2 * (width + 1).
// For example, close covers columns from 0, 40 and 80, ending at 118, and settings covers columns
// from 642, 671 and 700, ending at 727 inside the 729-pixel strip.
struct CaptionButton {
  const char* name;
  int normal_x, width;
};

// Columns as the caption buttons cut them: normal, hot, pressed, one pixel apart.
const CaptionButton kButtons[] = {
    {"close", 0, 39},       {"maximise", 120, 28}, {"restore", 207, 28}, {"minimise", 294, 28},
    {"drop-down", 381, 28}, {"skin", 468, 28},     {"message", 555, 28}, {"settings", 642, 28},
};

TEST(CaptionStripTest, EveryLookHasAGlyphAndHotAndPressedDifferFromNormal) {
  const SurfacePtr strip = DecodedStrip();
  ASSERT_TRUE(strip);
  const Pixels px(strip.get());
  for (const CaptionButton& b : kButtons) {
    SCOPED_TRACE(b.name);
    for (int look = 0; look < 3; ++look) {
      // Each look needs more than ten opaque pixels in rows 2 to 19.
      EXPECT_GT(px.SumOf(b.normal_x + look * (b.width + 1), 2, b.width, 18).opaque, 10) << look;
    }
    EXPECT_FALSE(px.SameArea(b.normal_x, b.normal_x + b.width + 1, 2, b.width, 18));
    EXPECT_FALSE(px.SameArea(b.normal_x, b.normal_x + 2 * (b.width + 1), 2, b.width, 18));
    EXPECT_FALSE(
        px.SameArea(b.normal_x + b.width + 1, b.normal_x + 2 * (b.width + 1), 2, b.width, 18));
  }
}

TEST(CaptionStripTest, NothingIsDrawnOutsideTheCutRectangles) {
  const SurfacePtr strip = DecodedStrip();
  ASSERT_TRUE(strip);
  const Pixels px(strip.get());
  bool inside[729] = {};
  for (const CaptionButton& b : kButtons) {
    for (int look = 0; look < 3; ++look) {
      const int x = b.normal_x + look * (b.width + 1);
      std::fill(inside + x, inside + x + b.width, true);
    }
  }
  for (int x = 0; x < 729; ++x) {
    // Rows 0 and 1 lie above every cut; row 19 is the last one a 19-row cut from y 2 reaches
    // inside the strip, and is kept clear so a cut running past the strip's end looks the same.
    for (int y : {0, 1, 19}) EXPECT_EQ(px.Alpha(x, y), 0) << x << ", " << y;
    if (inside[x]) continue;
    for (int y = 0; y < 20; ++y) EXPECT_EQ(px.Alpha(x, y), 0) << x << ", " << y;
  }
}

TEST(CaptionStripTest, CloseIsRedWhenHotAndPressedAndOthersAreNot) {
  const SurfacePtr strip = DecodedStrip();
  ASSERT_TRUE(strip);
  const Pixels px(strip.get());
  for (const CaptionButton& b : kButtons) {
    SCOPED_TRACE(b.name);
    // Looks 1 and 2 are hot and pressed; the normal look is not checked for colour.
    for (int look = 1; look < 3; ++look) {
      const Pixels::Sums s = px.SumOf(b.normal_x + look * (b.width + 1), 2, b.width, 18);
      ASSERT_GT(s.opaque, 0);
      // Red here means the red sum exceeds twice the green sum and twice the blue sum.
      const bool red = s.red > 2 * s.green && s.red > 2 * s.blue;
      EXPECT_EQ(red, std::string(b.name) == "close") << look;
    }
  }
}

TEST(CheckBoxStripTest, CheckedStateIsDistinctFromUnchecked) {
  auto boxes = picgen::DecodePng(resources::CheckBoxes(), true);
  ASSERT_TRUE(boxes.has_value());
  // The 68-pixel strip holds four 17-pixel cells at x 0, 17, 34 and 51, and each pair compared
  // below must differ.
  const Pixels px(boxes->get());
  // The list draws x 0 for an unchecked row and x 34 for a checked one.
  const Pixels::Sums unchecked = px.SumOf(0, 0, 17, 17);
  const Pixels::Sums checked = px.SumOf(34, 0, 17, 17);
  ASSERT_GT(unchecked.opaque, 100);
  ASSERT_GT(checked.opaque, 100);
  // Unchecked is a light box, checked a filled coloured one.
  EXPECT_GT(unchecked.red + unchecked.green, checked.red + checked.green + 100 * 17);
  EXPECT_FALSE(px.SameArea(0, 17, 0, 17, 17));
  EXPECT_FALSE(px.SameArea(34, 51, 0, 17, 17));
}

TEST(MenuIconTest, DrawingStaysInsideTheBoxTheMenuShows) {
  // The menu centres an icon on a 20 x 20 box and clips it there: an icon of size s starts
  // (s - 20) / 2 pixels, rounded half away from zero, before the box.
  for (const PngCase& c : kPngs) {
    const std::string name = c.name;
    // Only the menu icons and the check mark are drawn in that box.
    if (name.rfind("MenuIcon", 0) != 0 && name != "CheckMark") continue;
    SCOPED_TRACE(name);
    auto icon = picgen::DecodePng(c.bytes, false);
    ASSERT_TRUE(icon.has_value());
    const Pixels px(icon->get());
    // A picture drawn at 2 for high-density screens has twice the pixels of the same units.
    const int scale = name.size() > 2 && name.compare(name.size() - 2, 2, "2x") == 0 ? 2 : 1;
    const int size = static_cast<int>(c.width);
    // Adding 1 before halving rounds half up. A 25-pixel icon starts its box at 3, its 50-pixel 2x
    // form at 2 * 3 = 6 with a 40-pixel box, and a 22-pixel icon at 1.
    const int offset = scale * ((size / scale - 20 + 1) / 2);
    const int box = 20 * scale;
    long long shown = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const bool visible = x >= offset && x < offset + box && y >= offset && y < offset + box;
        if (visible) {
          shown += px.Alpha(x, y) > 0;
        } else {
          EXPECT_EQ(px.Alpha(x, y), 0) << x << ", " << y;
        }
      }
    }
    // Besides staying inside the box, each icon must draw more than 20 visible pixels.
    EXPECT_GT(shown, 20);
  }
}

}  // namespace
