// Draws every embedded picture and writes it into the pictures folder (or the folder given as
// the only argument), the high-density ones a second time at twice the pixels. Run by hand after
// changing a drawing; the written files are committed.

#include <cstdio>
#include <fstream>
#include <string>

#include "resources/generator/cairo_canvas.h"
#include "resources/generator/picture_set.h"

namespace {

// "name@2x.png" for "name.png" (and "name@2x.png-nosig" for "name.png-nosig").
std::string TwiceName(const std::string& name) {
  const std::size_t dot = name.find('.');
  return dot == std::string::npos ? name + "@2x" : name.substr(0, dot) + "@2x" + name.substr(dot);
}

bool Write(const std::string& folder, const std::string& name,
           const std::vector<std::uint8_t>& bytes) {
  const std::string path = folder + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (bytes.empty() || !out) {
    std::fprintf(stderr, "generate_pictures: could not write %s\n", path.c_str());
    return false;
  }
  std::printf("%-32s %7zu bytes\n", name.c_str(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : SHOULU_PICTURES_DIR;
  int failures = 0;
  for (const picgen::PictureRecipe& recipe : picgen::AllPictures()) {
    picgen::DrawingScale() = 1;
    failures += Write(folder, recipe.file_name, recipe.draw()) ? 0 : 1;
    if (!recipe.twice) continue;
    picgen::DrawingScale() = 2;
    failures += Write(folder, TwiceName(recipe.file_name), recipe.draw()) ? 0 : 1;
  }
  return failures == 0 ? 0 : 1;
}
