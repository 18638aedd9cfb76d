/*
 * Checks the StringFormat wrapper around a gfx::StringFormat: setters do nothing before Create,
 * each setter answers the value the format now holds, TakeHandle moves the format out so the
 * wrapper's end leaves it alone, and a second Create puts a fresh format in place of the old one.
 */
#include "directui/controls/string_format.h"

#include <gtest/gtest.h>

namespace directui {
namespace {

namespace gfx = platform::gfx;

TEST(StringFormatWrapper, ConfiguresWhatItCreatedAndAnswersTheCurrentValues) {
  StringFormat wrapper;
  EXPECT_EQ(wrapper.GetHandle(), nullptr);
  // With no handle yet the setter answers 0, not the flags it was given.
  EXPECT_EQ(wrapper.Flags(0x1000), 0) << "no format yet: nothing to set";

  ASSERT_EQ(wrapper.Create({.flags = gfx::kStringFormatNoWrap}), 1);
  EXPECT_EQ(wrapper.Flags(), gfx::kStringFormatNoWrap);
  EXPECT_EQ(wrapper.Align(gfx::StringAlignment::center), gfx::StringAlignment::center);
  EXPECT_EQ(wrapper.Align(), gfx::StringAlignment::center);
  EXPECT_EQ(wrapper.Trimming(gfx::StringTrimming::ellipsis_character),
            gfx::StringTrimming::ellipsis_character);
  EXPECT_EQ(wrapper.HotkeyPrefix(gfx::HotkeyPrefix::show), gfx::HotkeyPrefix::show);

  // The handle's fields are read directly to show that each setter wrote into the created format.
  const gfx::StringFormat* format = wrapper.GetHandle();
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->flags, gfx::kStringFormatNoWrap);
  EXPECT_EQ(format->alignment, gfx::StringAlignment::center);
  EXPECT_EQ(format->trimming, gfx::StringTrimming::ellipsis_character);
  EXPECT_EQ(format->hotkey_prefix, gfx::HotkeyPrefix::show);
}

TEST(StringFormatWrapper, HandsItsFormatToTheControlThatTakesIt) {
  std::unique_ptr<gfx::StringFormat> kept;
  {
    StringFormat wrapper;
    wrapper.Create({.flags = gfx::kStringFormatNoWrap, .language = 0, .owns = 0});
    wrapper.Align(gfx::StringAlignment::far);
    // After TakeHandle the unique_ptr owns the format and the wrapper holds none, so the block's
    // end destroys only the wrapper.
    kept = wrapper.TakeHandle();
    EXPECT_EQ(wrapper.GetHandle(), nullptr);
  }
  ASSERT_NE(kept, nullptr) << "the wrapper's end leaves the taken format alone";
  EXPECT_EQ(kept->alignment, gfx::StringAlignment::far);
}

TEST(StringFormatWrapper, AnOwningCreateReplacesTheFormerFormat) {
  StringFormat wrapper;
  wrapper.Create({.flags = gfx::kStringFormatNoWrap});
  wrapper.Align(gfx::StringAlignment::far);
  // Create with no options gives flags 0 and near alignment, so the far alignment set before does
  // not carry over.
  wrapper.Create();
  EXPECT_EQ(wrapper.Flags(), 0);
  EXPECT_EQ(wrapper.Align(), gfx::StringAlignment::near) << "a fresh format, not the old one";
  wrapper.Delete();
  EXPECT_EQ(wrapper.GetHandle(), nullptr);
}

}  // namespace
}  // namespace directui
