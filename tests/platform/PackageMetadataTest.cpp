// The desktop entry and the AppStream metadata offer the program for every
// type of file it opens: each picture format of the one list (its
// extensions' types, as the system's shared-mime-info names them) and 3DMF
// models, and nothing else.
#include <gtest/gtest.h>

#include <QFile>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>

#include "platform/PictureFiles.h"

namespace {

const QString kPackaging = QStringLiteral(VOX_PACKAGING_DIR);

QString readFile(const QString& name) {
  QFile file(kPackaging + "/" + name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// The type of a 3DMF model, which the program opens in its viewer; the
// package defines it (the .mime.xml beside the entry).
const QString k3dmfType = QStringLiteral("model/x-3dmf");

// What the program opens, by type.
QSet<QString> typesOpened() {
  const QMimeDatabase database;
  QSet<QString> types{k3dmfType};
  for (const PictureFiles::Format& format : PictureFiles::formats()) {
    QSet<QString> ofFormat;
    for (const QString& extension : format.extensions) {
      const QMimeType type = database.mimeTypeForFile("picture." + extension, QMimeDatabase::MatchExtension);
      if (!type.isDefault()) ofFormat.insert(type.name());
    }
    EXPECT_FALSE(ofFormat.isEmpty()) << "no type known for " << format.name.toStdString();
    types += ofFormat;
  }
  return types;
}

// types by the names shared-mime-info gives them: an entry may name a type
// by an alias (image/heic, which the system files under image/heif).
QSet<QString> canonical(const QSet<QString>& types) {
  const QMimeDatabase database;
  QSet<QString> names;
  for (const QString& type : types) {
    const QMimeType known = database.mimeTypeForName(type);
    names.insert(known.isValid() ? known.name() : type);
  }
  return names;
}

std::string sorted(const QSet<QString>& types) {
  QStringList list(types.begin(), types.end());
  list.sort();
  return list.join(' ').toStdString();
}

}  // namespace

TEST(PackageMetadata, TheDesktopEntryOffersEveryTypeTheProgramOpens) {
  const QString entry = readFile("io.github.voxtrope.Voxtrope.desktop");
  ASSERT_FALSE(entry.isEmpty());
  const QRegularExpressionMatch line =
      QRegularExpression(QStringLiteral("^MimeType=(.*)$"), QRegularExpression::MultilineOption).match(entry);
  ASSERT_TRUE(line.hasMatch());
  const QStringList listed = line.captured(1).split(';', Qt::SkipEmptyParts);
  const QSet<QString> offered(listed.begin(), listed.end());
  EXPECT_EQ(listed.size(), offered.size()) << "a type is listed twice";
  EXPECT_EQ(sorted(canonical(offered)), sorted(typesOpened()));
}

TEST(PackageMetadata, TheAppStreamMetadataProvidesTheSameTypes) {
  const QString metainfo = readFile("io.github.voxtrope.Voxtrope.metainfo.xml.in");
  ASSERT_FALSE(metainfo.isEmpty());
  QSet<QString> provided;
  QRegularExpressionMatchIterator each =
      QRegularExpression(QStringLiteral("<mediatype>\\s*([^<\\s]+)\\s*</mediatype>")).globalMatch(metainfo);
  while (each.hasNext()) provided.insert(each.next().captured(1));
  EXPECT_EQ(sorted(canonical(provided)), sorted(typesOpened()));
  EXPECT_TRUE(readFile("io.github.voxtrope.Voxtrope.mime.xml").contains("type=\"" + k3dmfType + "\""));
}
