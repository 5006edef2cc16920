// The six-sided cube's page: the six face wells, the face menu that changes
// one face on the well and on the cube at once, and the cube window's
// background colour.
#include <QFileInfo>
#include <QPainter>

#include "app/Module1.h"
#include "palette/Window1.h"
#include "picture/FileDialogs.h"
#include "platform/PictureFiles.h"
#include "shapes3d/CubeFaces.h"
#include "shapes3d/Shapes3D.h"
#include "shapes3d/frm3DShape.h"

namespace {

void setSky(QRgb colour) {
  frm3DShape* window = frm3DShape::existing();
  if (!Module1::IsIn3DMode || !window) return;
  window->Ozi3DSpace1->setSkyColor(colour);
  window->Ozi3DSpace1->Update();
}

}  // namespace

void Window1::Canvas4_Paint(int index, QPainter& graphics) {
  const QRect area(0, 0, Canvas4[index]->width(), Canvas4[index]->height());
  const Picture& face = p6SideCube[size_t(index)];
  if (!face.isNull())
    graphics.drawImage(area, face.image(), face.rect());
  else
    graphics.fillRect(area, Qt::white);
  graphics.setPen(Qt::black);
  graphics.setBrush(Qt::NoBrush);
  graphics.drawRect(area.adjusted(0, 0, -1, -1));
}

bool Window1::Canvas4_MouseDown(int index, int, int) {
  side6mnuIndex = index;
  if (faceMenuHook) {
    const QString item = faceMenuHook();
    if (!item.isEmpty()) ContextualMenu1_Action(item);
    return false;
  }
  if (QAction* chosen = ContextualMenu1->exec(QCursor::pos())) ContextualMenu1_Action(chosen->text());
  return false;
}

void Window1::ContextualMenu1_Open() {
  ContextualMenu1->clear();
  ContextualMenu1->addAction("Load New Picture");
  ContextualMenu1->addAction("Set to Color");
  ContextualMenu1->addSeparator();
  ContextualMenu1->addAction("Rotate Image");
  ContextualMenu1->addSeparator();
  ContextualMenu1->addAction("Invert");
  ContextualMenu1->addAction("Greyscale");
}

void Window1::ContextualMenu1_Action(const QString& item) {
  const int face = side6mnuIndex;
  frm3DShape* window = frm3DShape::existing();
  if (face < 0 || face > 5 || p6SideCube[size_t(face)].isNull() || !window || !window->Obj3D) return;
  // Every face keeps one picture of its own: the well shows it squeezed,
  // the cube at its own size.
  const Picture& current = p6SideCube[size_t(face)];
  Picture changed;
  if (item == "Rotate Image") {
    changed = CubeFaces::Rotate90CW(current);
  } else if (item == "Load New Picture") {
    const QString path = DocumentDialogs::askForFileToOpen(this, "Load New Picture", PictureFiles::openDialogFilter(),
                                                           chooseFacePictureFile);
    if (path.isEmpty()) return;
    QString error;
    changed = PictureFiles::open(path, &error);
    if (changed.isNull()) {
      Module1::ShowMessageBox("Error opening picture " + QFileInfo(path).fileName(), 2);
      return;
    }
  } else if (item == "Invert") {
    changed = current;
    CubeFaces::Invert(changed);
  } else if (item == "Greyscale") {
    changed = CubeFaces::Greyscale(current);
  } else if (item == "Set to Color") {
    const std::optional<QColor> chosen = Shapes3D::ChooseColor(this, Qt::black, "Select a Color");
    if (!chosen) return;
    changed = CubeFaces::Plain(chosen->rgb());
  } else {
    return;
  }
  if (changed.isNull()) {
    Module1::ShowMessageBox("There is not enough memory to change this face.", 2);
    return;
  }
  p6SideCube[size_t(face)] = changed;
  Canvas4[face]->update();
  window->Obj3D->Material(face).Texture = changed;
  window->Ozi3DSpace1->Update();
}

bool Window1::StaticText65_MouseDown(int, int) { return true; }

void Window1::StaticText65_MouseUp(int, int) {
  Rectangle15->setFillColor(Qt::white);
  setSky(0xffffff);
}

bool Window1::Rectangle15_MouseDown(int, int) {
  const std::optional<QColor> chosen = Shapes3D::ChooseColor(this, Rectangle15->FillColor(), "Select Background Color");
  if (!chosen) return false;
  Rectangle15->setFillColor(*chosen);
  setSky(chosen->rgb());
  return false;
}
