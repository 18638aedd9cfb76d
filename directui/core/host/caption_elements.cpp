/*
 * Holds the process's one caption element registry, created on first use.
 */
#include "directui/core/host/caption_elements.h"

namespace directui {

CaptionElementClasses& CaptionElementRegistry() {
  static CaptionElementClasses classes;
  return classes;
}

}  // namespace directui
