#pragma once
// HeifAv1Decoder: libheif's decoder of AV1 pictures (AVIF), on dav1d, made
// here so that dav1d is set up for one still picture.
//
// libheif 1.15's own dav1d plugin opens dav1d with its defaults: a worker
// thread for every core and as many frames in flight as the square root of
// their number, each frame with buffers of its own. A HEIF item is one
// frame, so the frames in flight gain nothing and, for a 5000 x 5000
// picture on 8 cores, take some 60 MB more than on one. This plugin has
// dav1d decode one frame at a time, its tiles and filters still spread over
// the cores. Everything else is what libheif's plugin does, step for step,
// so that the planes are the same to the sample: dav1d's layout (YCbCr
// 4:2:0, 4:2:2 or 4:4:4, or grey), its coded depth, and the sequence
// header's colour description as nclx.
//
// libheif uses the decoder of highest priority for every AV1 item it
// decodes (pictures, their tiles, their alpha), and this one ranks above
// libheif's own dav1d and aom decoders once it is registered.

namespace HeifAv1Decoder {

// Registers the plugin with libheif. Only the first call in the process
// does; any other waits until it is done. It must come before libheif
// decodes anything: libheif's list of decoders has no lock, and a decode
// on another thread reads it.
void registerOnce();

// The plugin's name in libheif's list of decoders (its id_name).
inline constexpr char kId[] = "vox-dav1d";

}  // namespace HeifAv1Decoder
