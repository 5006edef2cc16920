#pragma once
// The pixel work of Copy and Zoom In.

#include <QRect>

#include "picture/SelectionClass.h"
#include "platform/Picture.h"

namespace PictureEdits {

// The selected pixels of document inside the pixels the selection's box
// covers (SelectionGeometry::coveredArea), white where the box is not
// selected. selection is in picture coordinates. A null picture when the
// box holds no pixel of the document or memory runs out; *area (when given)
// is the box on the document.
Picture copySelection(const Picture& document, const Selection& selection, QRect* area = nullptr);

// The picture at twice its width and height, each pixel a 2 x 2 block.
// Null when it cannot be allocated.
Picture doubled(const Picture& picture);

}  // namespace PictureEdits
