#include "ResourceFile.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>

// Q_INIT_RESOURCE must stand outside any namespace.
static bool registerBuiltInResources() {
  Q_INIT_RESOURCE(voxtrope);
  return QFile::exists(QStringLiteral(":/voxtrope/text/168"));
}

namespace {

bool standInActive = false;
ResourceFile* standInFile = nullptr;
int standInGeneration = 0;

QString itemPath(const QString& folder, const char* kind, int id) {
  return folder + QLatin1Char('/') + QLatin1String(kind) + QLatin1Char('/') + QString::number(id);
}

// Pictures are 32-bit without alpha: a see-through part of a PNG becomes the
// white that the program's transparency rule leaves out.
QImage onWhite(const QImage& image) {
  if (!image.hasAlphaChannel()) return image;
  QImage flat(image.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  QPainter painter(&flat);
  painter.drawImage(0, 0, image);
  return flat;
}

}  // namespace

ResourceFile::ResourceFile(QString folder) : folder_(std::move(folder)) {}

PictureRef ResourceFile::readPicture(int id) const {
  QImage image;
  if (!image.load(itemPath(folder_, "picture", id), "PNG")) return nullptr;
  return std::make_shared<Picture>(onWhite(image));
}

QString ResourceFile::readText(int id) const {
  QFile file(itemPath(folder_, "text", id));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  // Latin-1 maps every byte to the character of the same code, so the text
  // comes back unchanged, whatever its line ends and bytes above 127.
  return QString::fromLatin1(file.readAll());
}

std::optional<QCursor> ResourceFile::readCursor(int id) const {
  QPixmap pixmap;
  if (!pixmap.load(itemPath(folder_, "cursor", id), "PNG")) return std::nullopt;
  return QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2);
}

ResourceFile* ResourceFile::application() {
  if (standInActive) return standInFile;
  static const bool registered = registerBuiltInResources();
  static ResourceFile builtIn(QStringLiteral(":/voxtrope"));
  return registered ? &builtIn : nullptr;
}

int ResourceFile::generation() { return standInGeneration; }

ResourceFileStandIn::ResourceFileStandIn(ResourceFile* standIn) {
  standInActive = true;
  standInFile = standIn;
  ++standInGeneration;
}

ResourceFileStandIn::~ResourceFileStandIn() {
  standInActive = false;
  standInFile = nullptr;
  ++standInGeneration;
}
