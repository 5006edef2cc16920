#pragma once
// The kinds of files the program opens, saves and accepts by drag and drop.
// Dialogs and drop targets refer to a type by its name; several names
// joined by ";" ("PICT;JPEG;GIF;BMP") form an open filter.

#include <QList>
#include <QString>
#include <QStringList>

struct FileType {
  QString name;       // the key dialogs and drop targets use
  QString extension;  // with its dot, e.g. ".pic"; what a save appends
  QString macType;    // classic four-character file type, may be empty
  QString creator;    // classic four-character creator, may be empty ("????" is any)
  // Further extensions that open as this type (".pict" and ".pct" for PICT).
  QStringList otherExtensions;

  // Every extension, the main one first.
  QStringList extensions() const;
  // True when fileName ends in one of the extensions, in any letter case.
  bool matches(const QString& fileName) const;
};

namespace FileTypes {

inline const FileType pPICT{"PICT", ".pic", "PICT", "????", {".pict", ".pct"}};
inline const FileType pJPEG{"JPEG", ".jpg", "JPEG", "????", {".jpeg"}};
inline const FileType pGIF{"GIF", ".gif", "GIFf", "????", {}};
inline const FileType pBMP{"BMP", ".bmp", "", "????", {}};
inline const FileType pType3DMF{"3DMF", ".3dmf", "3DMF", "ttxt", {}};
inline const FileType pType3DM{"3DM", ".3dm", "3DMF", "ttxt", {}};
inline const FileType pMOV{"MOV", ".mov", "moov", "", {}};
inline const FileType pXML{"XML", ".xml", "", "ttxt", {}};

// The XML type (the iPhoto album index dialog filters with it).
const FileType& XML();

// The nine types in their order of registration (the eight above, then DXF).
const QList<const FileType*>& all();

// The type of that name (any letter case), or null.
const FileType* byName(const QString& name);

// A file-dialog filter for names such as "PICT;JPEG;GIF;BMP": with more than
// one type, first one entry that accepts all of them, then one per type.
// Unknown names are left out; with none known the filter accepts any file.
QString dialogFilter(const QString& names);

// The types of names such as "PICT;JPEG" that fileName belongs to (drop
// targets use this to accept or refuse a file).
bool accepts(const QString& names, const QString& fileName);

}  // namespace FileTypes

namespace FileTypes1 {

inline const FileType pDXF{"DXF", ".dxf", "text", "", {}};

// The DXF type (the deform editor's export dialog).
const FileType& DXF();

}  // namespace FileTypes1
