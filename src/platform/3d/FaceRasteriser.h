#pragma once
// Drawing one face, or its wires, into the frame. The rule:
//
//   The pixels a face covers (EdgeWalker.h) take what runs linearly over
//   the screen between its corners, snapped as the coverage snaps them:
//   1/z, u/z and v/z, and the light where the corners' light differs
//   (Gouraud). A pixel is drawn when its 1/z exceeds the depth buffer's
//   (larger is nearer). An opaque face then writes its colour and depth; a
//   see-through one blends its colour over the pixel by its opacity (of
//   256, times the texture mask's) and leaves the depth as it was; where it
//   is wholly see-through it draws nothing. Its texel comes from
//   TextureSampler.h and its light from Lighting.h.
//
//   When picking (no colour buffer) a drawn pixel writes only the face's
//   id and, for an opaque face, its depth; a wholly see-through texel is no
//   hit.
//
//   Wire frame: the face's three edges, from pixel centre to pixel centre,
//   one pixel a step along the longer axis and clipped to the scissor box,
//   in the face's lit colour at its first corner (a textured face: its
//   texel there), with no depth test.

#include "platform/3d/RenderFrame.h"

namespace Render3D {

void rasterTriangle(Frame& frame, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                    const FaceLook& look);

}  // namespace Render3D
