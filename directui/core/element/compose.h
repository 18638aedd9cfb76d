#pragma once

#include <span>

#include "directui/core/base/rect_f.h"
#include "directui/core/element/element.h"
#include "directui/core/host/host_record.h"
#include "platform/gfx/graphics.h"

namespace directui {

// Whether the rectangles share any area; rectangles that only touch do not.
bool RectsOverlap(const RectF& area, const RectF& bounds);

// Rebuilds the area of the host's off-screen surface: the background, then every visible
// element overlapping it in tree order (clipped to the host's shape and the area), and
// presents it when asked. `graphics` is the off-screen graphics (the host's when null).
// While the host is busy the area waits for EndHostBusy instead.
void ComposeArea(HostRecord* host, const RectF& area, platform::gfx::Graphics* graphics,
                 bool present);

// Composes one sibling list and, inside each element's bounds, its children: each visible
// element that overlaps the area at its alpha, halved for a disabled element whose handler
// asks for it, or as the current frame of its running transition.
void ComposeElements(HostRecord* host, Element* first, const RectF& area,
                     platform::gfx::Graphics& graphics);

// Ends the host's busy state and composes and shows what was asked for meanwhile: areas of
// elements that moved, repainted or stepped a transition while the host could not compose.
void EndHostBusy(HostRecord* host);

// Shows the area on the window: copied for an ordinary window, the whole surface for a
// layered one. Nothing while the host is busy.
void PresentArea(HostRecord* host, const RectF& area);

// Shows the composed areas of one frame: an ordinary window gets each area once, or their
// common bounding box when that is not much larger; a layered one its whole surface once.
void PresentAreas(HostRecord* host, std::span<const RectF> areas);

// Whether composition draws a transition frame for the element now.
bool InTransition(const Element& element);

}  // namespace directui
