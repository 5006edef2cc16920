#pragma once
// ColourToSrgb: the one place pictures are converted to sRGB, with Little
// CMS 2, relative colorimetric with black point compensation, once, at open.

#include <QByteArray>
#include <memory>

#include "platform/Picture.h"
#include "platform/formats/Decoded.h"

namespace ColourToSrgb {

// Converts picture's RGB values in place from the space `colour` describes to
// sRGB (in bands, over the cores). Nothing happens for an empty ColourInfo,
// for an sRGB one, or when the profile cannot be used (a broken or
// unsupported profile is ignored, as other viewers do: the picture then
// shows as sRGB).
void convert(Picture& picture, const PictureFormats::ColourInfo& colour);

// For readers whose samples are CMYK (4 bytes a pixel, 0 = no ink; a reader
// of Adobe's inverted form inverts first): made once per picture, then
// converts a row at a time into 0xffRRGGBB sRGB pixels. With no usable
// profile it converts naively: R = 255 - min(255, C + K), and so on.
class CmykToSrgb {
 public:
  explicit CmykToSrgb(const QByteArray& iccProfile);
  ~CmykToSrgb();
  CmykToSrgb(const CmykToSrgb&) = delete;
  CmykToSrgb& operator=(const CmykToSrgb&) = delete;
  // Safe to call from several threads at once.
  void convertRow(const uchar* cmyk, quint32* out, int width) const;

 private:
  struct Transform;
  std::unique_ptr<Transform> transform_;
};

}  // namespace ColourToSrgb
