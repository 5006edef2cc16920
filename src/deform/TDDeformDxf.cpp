// The deform window's DXF export: the grid where the tiles stand, written
// into the DXF template under a name the user chooses.
#include <QFileInfo>

#include "app/Module1.h"
#include "app/Resources.h"
#include "deform/DxfExport.h"
#include "deform/TDDeform.h"
#include "palette/Window1.h"
#include "picture/DocumentPlace.h"
#include "picture/FileDialogs.h"
#include "platform/SaveFile.h"

void TDDeform::DXFExport() {
  Busy busy(*this);
  if (!busy) return;
  const QString proposed =
      DocumentPlace::proposedPath(Window1::instance()->documentFolder, QStringLiteral("Untitled DXF"), ".dxf");
  QString path = DocumentDialogs::askForFileToSave(this, "Export DXF", proposed, "DXF (*.dxf)", chooseDxfFile);
  if (path.isEmpty()) return;
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".dxf");
  const QByteArray text =
      DxfExport::DxfText(Resources::DXFAC2013CivilFeet().toLatin1(), editor_->tilePositions());
  QString error;
  if (!saveFile(path, text, &error)) Module1::ShowMessageBox("Error exporting as DXF. " + error, 2);
}
