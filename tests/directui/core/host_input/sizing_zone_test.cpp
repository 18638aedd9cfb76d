// Edge sizing of the frameless window: the zones, their cursors and the system size loop.
#include "directui/core/input/sizing_zone.h"

#include "input_fixture.h"
#include "platform/os/cursors.h"

namespace directui::input_testing {
namespace {

using os::CursorShape;

// One row of the zone table: a point in window coordinates and the zone, with its cursor, that
// ClassifySizingZone must give for it. The name becomes the test's suffix, so each name must be
// unique and made only of letters and digits.
struct ZoneCase {
  const char* name;
  int x;
  int y;
  SizingZone zone;
};

// A window of kWidth × kHeight; the right band starts at 374, the bottom one at 334.
const ZoneCase kZones[] = {
    {"TopLeftCorner", 9, 7, {4, CursorShape::size_nwse}},
    {"TopBand", 10, 7, {3, CursorShape::size_ns}},
    {"BelowTheTopBand", 10, 8, {0, CursorShape::none}},
    {"TopRightCorner", 374, 0, {5, CursorShape::size_nesw}},
    {"TopBeforeTheRightCorner", 373, 0, {3, CursorShape::size_ns}},
    {"LeftAt7", 7, 170, {1, CursorShape::size_we}},
    {"NoneAt9FromTheLeft", 9, 170, {0, CursorShape::none}},
    {"NoneAt8FromTheLeft", 8, 170, {0, CursorShape::none}},
    {"Right", 374, 170, {2, CursorShape::size_we}},
    {"NoneBeforeTheRightBand", 373, 170, {0, CursorShape::none}},
    {"BottomLeftCorner", 9, 334, {7, CursorShape::size_nesw}},
    {"LeftAboveTheBottomBand", 7, 333, {1, CursorShape::size_we}},
    {"Bottom", 10, 334, {6, CursorShape::size_ns}},
    {"BottomRightCorner", 374, 342, {8, CursorShape::size_nwse}},
    {"Middle", 190, 170, {0, CursorShape::none}},
};

// The fixture holds no state: classification depends only on the point and the window size.
class SizingZoneTable : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(SizingZoneTable, ClassifiesThePoint) {
  const ZoneCase& c = GetParam();
  // The whole SizingZone is compared, so the zone number and the cursor must both match. The rows
  // pin the band edges: at y 170, x 7 is still the left band while x 8 is not; at y 7, x 9 still
  // counts as the corner while x 10 is already the top band.
  EXPECT_EQ(ClassifySizingZone(c.x, c.y, kWidth, kHeight), c.zone);
}

INSTANTIATE_TEST_SUITE_P(Zones, SizingZoneTable, ::testing::ValuesIn(kZones),
                         [](const auto& info) { return std::string(info.param.name); });

// Attaches the host with no caption flags, so the sizing zones are the only special areas the
// tests meet.
class SizingBorderTest : public InputTest {
 protected:
  void AttachSizable() { Attach({.caption_flags = 0, .sizable = 1}); }
  // Reads the cursor the headless display has recorded for the window, which is what the system
  // shows and not what the host asked for.
  CursorShape CursorShown() { return display.window(window)->cursor; }
};

TEST_F(SizingBorderTest, PressInAZoneStartsTheSizeLoopWithItsEdge) {
  AttachSizable();
  // x 7 lies in the left band. The press must become a single SC_SIZE | WMSZ_LEFT command instead
  // of a non-client press.
  Press(7, 170);
  EXPECT_EQ(ReachedCount(os::WM_SYSCOMMAND, os::SC_SIZE | os::WMSZ_LEFT), 1);
  EXPECT_EQ(ReachedCount(os::WM_NCLBUTTONDOWN), 0);
  // Cleared so that the second press is counted on its own.
  reached.clear();
  // Outside the zones the press is an ordinary one: on bare background it drags.
  Press(9, 170);
  EXPECT_EQ(ReachedCount(os::WM_SYSCOMMAND, os::SC_SIZE | os::WMSZ_LEFT), 0);
  EXPECT_EQ(ReachedCount(os::WM_NCLBUTTONDOWN, static_cast<WPARAM>(os::HTCAPTION)), 1);
}

// Creates a probe at x 0 to 50 and y 100 to 150, so both 20,120 and 3,120 lie inside it, but 3,120
// also lies in the left band, which wins.
TEST_F(SizingBorderTest, AZoneTakesTheHoverAwayAndShowsItsCursor) {
  AttachSizable();
  Probe edge;
  ASSERT_NE(edge.Create(host.window, MakeRectF(0, 100, 50, 50)), nullptr);
  Move(20, 120);
  ASSERT_EQ(host.hovered_element, &edge);
  Move(3, 120);
  EXPECT_EQ(host.hovered_element, nullptr);
  ASSERT_TRUE(edge.Last(EXM_MOUSELEAVE));
  // The leave message carries lparam 0.
  EXPECT_EQ(edge.Last(EXM_MOUSELEAVE)->lparam, 0);
  // The move went no further: the element never saw it.
  EXPECT_EQ(edge.Count(os::WM_MOUSEMOVE), 1);
  // Setting the arrow gives back the shape that was set before it, which must be the left band's
  // size_we.
  EXPECT_EQ(desktop.set_cursor(CursorShape::arrow), CursorShape::size_we);
}

// Each row below turns on exactly one of the three conditions that must keep a left press at 7,170
// from starting a size loop.
struct BlockedCase {
  const char* name;
  bool sizable;
  bool maximised;
  bool pressed;
};

class SizingBlocked : public SizingBorderTest, public ::testing::WithParamInterface<BlockedCase> {};

TEST_P(SizingBlocked, NoZoneWithout) {
  const BlockedCase& c = GetParam();
  Attach({.caption_flags = 0, .sizable = c.sizable ? 1 : 0});
  if (c.maximised) desktop.show_window(window, os::SW_MAXIMIZE);
  Probe held;
  ASSERT_NE(held.Create(host.window, MakeRectF(100, 100, 50, 50)), nullptr);
  // Presses on the probe first.
  if (c.pressed) Press(110, 110);
  // Cleared so that only what HandleSizingBorder sends is counted.
  reached.clear();
  EXPECT_EQ(host.HandleSizingBorder(os::WM_LBUTTONDOWN, os::make_lparam(7, 170)), 0);
  EXPECT_EQ(ReachedCount(os::WM_SYSCOMMAND), 0);
}

INSTANTIATE_TEST_SUITE_P(Blocked, SizingBlocked,
                         ::testing::Values(BlockedCase{"NotSizable", false, false, false},
                                           BlockedCase{"Maximised", true, true, false},
                                           BlockedCase{"WhilePressed", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SizingBorderTest, OnlyMovesAndLeftPressesAsk) {
  AttachSizable();
  // A move inside a zone is handled (1). A right press and a left release at the same point are
  // not (0).
  EXPECT_EQ(host.HandleSizingBorder(os::WM_MOUSEMOVE, os::make_lparam(7, 170)), 1);
  EXPECT_EQ(host.HandleSizingBorder(os::WM_RBUTTONDOWN, os::make_lparam(7, 170)), 0);
  EXPECT_EQ(host.HandleSizingBorder(os::WM_LBUTTONUP, os::make_lparam(7, 170)), 0);
}

TEST_F(SizingBorderTest, ThePointerRestingInAZoneKeepsTheSizingCursor) {
  AttachSizable();
  host.SetDefaultCursor(CursorShape::arrow);
  // The window's shape leaves its outer 6 pixels out: 7 is the first pixel the pointer reaches.
  PointerTo(7, 170);
  EXPECT_EQ(CursorShown(), CursorShape::size_we);
  // Nothing moved, but the system asks for the cursor again.
  desktop.send_message(window, os::WM_SETCURSOR, static_cast<WPARAM>(os::window_to_param(window)),
                       os::make_lparam(static_cast<int>(os::HTCLIENT), 0));
  EXPECT_EQ(CursorShown(), CursorShape::size_we);
  // y 335 is past the bottom band's start at 334, so this gives size_ns; 190,170 is in no zone and
  // falls back to the default arrow.
  PointerTo(190, 335);
  EXPECT_EQ(CursorShown(), CursorShape::size_ns);
  PointerTo(190, 170);
  EXPECT_EQ(CursorShown(), CursorShape::arrow);
}

TEST_F(SizingBorderTest, DraggingTheLeftEdgeWidensTheWindow) {
  AttachSizable();
  PointerTo(7, 170);
  // A press in the left band must hand the drag to the system's move-size loop with the left edge.
  display.press();
  Pump();
  ASSERT_EQ(display.window(window)->move_size, os::MoveSizeEdge::left);
  // 7 to -13 is 20 pixels to the left. The left edge moves out by 20 and the width grows by 20,
  // and host.size must follow the new width.
  PointerTo(-13, 170);
  display.release();
  Pump();
  const os::Rect bounds = desktop.window_rect(window);
  EXPECT_EQ(bounds.left, kOrigin.x - 20);
  EXPECT_EQ(bounds.width(), kWidth + 20);
  EXPECT_EQ(host.size.width, kWidth + 20);
}

}  // namespace
}  // namespace directui::input_testing
