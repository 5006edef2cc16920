#pragma once
// The deform editor's scene built into a bare 3D view, with the program's
// own templates, and a DXF reader run on written drawings.
#include <QFile>
#include <QProcess>
#include <memory>

#include "app/Resources.h"
#include "deform/DeformEditor.h"

namespace DeformTest {

inline Deform::DeformEditor::Templates templates() {
  return {Resources::kelstop().toLatin1(), Resources::bot().toLatin1(), Resources::tileb().toLatin1(),
          Resources::tiler().toLatin1(), Resources::tiler2().toLatin1()};
}

struct Scene {
  Scene(int width = 400, int height = 300) {
    view.resize(width, height);
    editor = std::make_unique<Deform::DeformEditor>(view, templates(), qRgb(255, 255, 255));
  }
  Ozi3DSpace view;
  std::unique_ptr<Deform::DeformEditor> editor;
};

// Runs python3 with ezdxf on a drawing; returns the script's output (and
// its exit code through ok).
inline QString runEzdxf(const QString& path, const QString& script, bool* ok) {
  QProcess process;
  const QString python =
      QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
  process.start(python, {QStringLiteral("-c"), QStringLiteral("import sys, ezdxf\n") + script, path});
  *ok = process.waitForFinished(60000) && process.exitCode() == 0;
  if (!*ok) return QString::fromUtf8(process.readAllStandardError());
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

}  // namespace DeformTest
