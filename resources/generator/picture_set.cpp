/*
 * Lists each picture the generator draws as a recipe of file name, drawing function and whether a
 * copy at twice the pixels is also wanted. The generator's main walks this list in order, drawing
 * each recipe at scale 1 and, for flagged ones, again at scale 2 into the "@2x" file.
 */
#include "resources/generator/picture_set.h"

#include "resources/generator/caption_strip.h"
#include "resources/generator/check_pictures.h"
#include "resources/generator/menu_icons.h"
#include "resources/generator/program_icon.h"
#include "resources/generator/window_background.h"

namespace picgen {

const std::vector<PictureRecipe>& AllPictures() {
  // Built once, on the first call, so the returned reference stays valid for the program's life.
  // Recipes without a third value take twice = false, so the 20-unit program icon is the only icon
  // size that also gets an "@2x" copy.
  static const std::vector<PictureRecipe> recipes = {
      {"caption_buttons.png-nosig", DrawCaptionStrip, true},
      {"check_boxes.png-nosig", DrawCheckBoxStrip, true},
      {"check_mark.png", DrawCheckMark, true},
      {"menu_top_most.png", DrawTopMostIcon, true},
      {"menu_not_top_most.png", DrawNotTopMostIcon, true},
      {"menu_contact_qq.png", DrawContactQqIcon, true},
      {"menu_contact_ww.png", DrawContactWwIcon, true},
      {"menu_open_site.png", DrawOpenSiteIcon, true},
      {"program_icon_16.png", DrawProgramIcon16},
      {"program_icon_20.png", DrawProgramIcon20, true},
      {"program_icon_22.png", DrawProgramIcon22},
      {"program_icon_24.png", DrawProgramIcon24},
      {"program_icon_32.png", DrawProgramIcon32},
      {"program_icon_48.png", DrawProgramIcon48},
      {"program_icon_64.png", DrawProgramIcon64},
      {"program_icon_128.png", DrawProgramIcon128},
      {"program_icon_256.png", DrawProgramIcon256},
      {"window_background.jpg", DrawWindowBackground},
  };
  return recipes;
}

}  // namespace picgen
