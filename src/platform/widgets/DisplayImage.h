#pragma once
// How a Picture looks on screen: its Transparent flag makes white
// see-through and its grey mask (255 = see-through) becomes alpha.
#include <QImage>

#include "platform/Picture.h"

namespace Widgets {

QImage displayImage(const Picture& picture);

}  // namespace Widgets
