#include "app/FileTypes.h"

QStringList FileType::extensions() const { return QStringList{extension} + otherExtensions; }

bool FileType::matches(const QString& fileName) const {
  for (const QString& ending : extensions())
    if (fileName.endsWith(ending, Qt::CaseInsensitive)) return true;
  return false;
}

namespace FileTypes {

const FileType& XML() { return pXML; }

const QList<const FileType*>& all() {
  static const QList<const FileType*> types{&pPICT, &pJPEG,    &pGIF, &pBMP,          &pType3DMF,
                                            &pType3DM, &pMOV, &pXML, &FileTypes1::pDXF};
  return types;
}

const FileType* byName(const QString& name) {
  for (const FileType* type : all())
    if (type->name.compare(name.trimmed(), Qt::CaseInsensitive) == 0) return type;
  return nullptr;
}

namespace {

QList<const FileType*> typesNamed(const QString& names) {
  QList<const FileType*> types;
  for (const QString& name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (const FileType* type = byName(name); type && !types.contains(type)) types.append(type);
  return types;
}

// Qt matches dialog patterns by letter case on some platforms, so both
// spellings are offered.
QStringList patternsOf(const FileType& type) {
  QStringList patterns;
  for (const QString& ending : type.extensions()) {
    patterns << QLatin1Char('*') + ending.toLower();
    patterns << QLatin1Char('*') + ending.toUpper();
  }
  return patterns;
}

}  // namespace

QString dialogFilter(const QString& names) {
  const QList<const FileType*> types = typesNamed(names);
  if (types.isEmpty()) return QStringLiteral("All Files (*)");
  QStringList entries;
  if (types.size() > 1) {
    QStringList typeNames, patterns;
    for (const FileType* type : types) {
      typeNames << type->name;
      patterns << patternsOf(*type);
    }
    entries << QStringLiteral("%1 (%2)").arg(typeNames.join(QStringLiteral(", ")), patterns.join(QLatin1Char(' ')));
  }
  for (const FileType* type : types)
    entries << QStringLiteral("%1 (%2)").arg(type->name, patternsOf(*type).join(QLatin1Char(' ')));
  return entries.join(QStringLiteral(";;"));
}

bool accepts(const QString& names, const QString& fileName) {
  for (const FileType* type : typesNamed(names))
    if (type->matches(fileName)) return true;
  return false;
}

}  // namespace FileTypes

namespace FileTypes1 {
const FileType& DXF() { return pDXF; }
}  // namespace FileTypes1
