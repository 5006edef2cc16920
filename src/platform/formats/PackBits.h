#pragma once
// PackBits, the run-length code of PICT rows: a header byte h, then h + 1
// literal bytes when h < 128, or one byte repeated 257 - h times when
// h > 128 (128 is skipped). Apple Technical Note TN1023 "Understanding
// PackBits"; the 16-bit form (packType 3) repeats or copies words instead of
// bytes (Apple, "Inside Macintosh: Imaging With QuickDraw", chapter 4).

#include <QtGlobal>

namespace PictCodec {

// Worst case of packBits for n bytes: one header byte per 128 literal bytes.
inline qsizetype packedBound(qsizetype n) { return n + (n + 127) / 128; }

// Packs n bytes of src into dst and returns the packed length. Runs of 3 or
// more identical bytes become repeats; everything else is gathered into
// literals. src must be readable 16 bytes past n and dst writable 16 bytes
// past the packed length: literals are copied in whole 16-byte pieces.
qsizetype packBits(const uchar* src, qsizetype n, uchar* dst);

// Decodes exactly n input bytes, of readable bytes present at in. The output
// must reach needed bytes; up to slack bytes beyond it are accepted (and not
// used). out holds needed + slack + 16 bytes, so runs are written in whole
// 16-byte stores (short runs are the common case and memset/memcpy start
// slowly).
bool unpackBytes(const uchar* in, qsizetype n, qsizetype readable, uchar* out, qsizetype needed, qsizetype slack);

// The same over 16-bit units (packType 3); out holds needed bytes.
bool unpackWords(const uchar* in, qsizetype n, uchar* out, qsizetype needed, qsizetype slack);

}  // namespace PictCodec
