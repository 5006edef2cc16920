#pragma once
// Helpers of the format readers' tests: outside programs that write the
// files (ImageMagick, PIL) and decode them for reference, colour profiles
// made with Little CMS for the files to carry, and picture comparison with
// a tolerance.

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <string>

#include "platform/Picture.h"

namespace FormatTest {

// Runs program with arguments; false (with its standard error in *output)
// when it fails. ImageMagick is "convert"; PIL runs as "/usr/bin/python3"
// (the system's, which has python3-pil).
bool run(const QString& program, const QStringList& arguments, QString* output = nullptr,
         const QByteArray& input = {});
// A PIL script run with arguments (sys.argv[1:]).
bool runPil(const QString& script, const QStringList& arguments, QString* output = nullptr);

// The picture ImageMagick decodes from file, see-through parts laid on
// white by the exact rule (from its 16-bit samples), after `options` (for
// example "-intent", "Relative", "-black-point-compensation", "-profile",
// srgbIcc). A null picture when ImageMagick fails.
Picture imageMagickReference(const QString& file, const QStringList& options = {});

// Largest difference of any channel of any pixel; -1 when the sizes differ
// or either is null.
int largestDifference(const Picture& a, const Picture& b);
// "" when every channel is within tolerance, else the first pixel that is not.
std::string firstDifferenceBeyond(const Picture& a, const Picture& b, int tolerance);

// A photo-like picture of varied colours, smooth with some edges.
Picture photoLike(int width, int height);

// ICC profiles (version 4, relative colorimetric) made by Little CMS.
QByteArray savedProfile(void* profile);  // a Little CMS profile's bytes; the profile is closed
QByteArray srgbProfile();
QByteArray displayP3Profile();
QByteArray adobeRgbProfile();       // Adobe RGB (1998) primaries, gamma 563/256
QByteArray greyGamma18Profile();
// RGB with a pure gamma curve (the decoding exponent, 2.2 for PNG's gAMA
// 45455), sRGB's or Display P3's primaries, D65.
QByteArray gammaProfile(double gamma, bool displayP3Primaries);    // grey, D50, gamma 1.8
QByteArray cmykProfile();           // a CMYK printer profile: naive inks, no ink limit
// Writes bytes into folder/name and returns the path.
QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes);

}  // namespace FormatTest
