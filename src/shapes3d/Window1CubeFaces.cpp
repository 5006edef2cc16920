// The six-sided cube's page: the six face wells, the face menu that changes
// one face on the well and on the cube at once, and the cube window's
// background colour.
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>

#include "app/Module1.h"
#include "palette/Window1.h"
#include "platform/PictureFiles.h"
#include "shapes3d/CubeFaces.h"
#include "shapes3d/Shapes3D.h"
#include "shapes3d/frm3DShape.h"

namespace {

// Face 0 keeps the selection's own picture and colour.
bool faceRefuses(int face, const QString& item) {
  return face == 0 && (item == "Load New Picture" || item == "Set to Color");
}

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
  Picture& picture = p6SideCube[size_t(face)];
  if (face < 0 || face > 5 || picture.isNull() || !window || !window->Obj3D) return;
  if (faceRefuses(face, item)) {
    Module1::ShowMessageBox("This image can not be changed.", 0);
    return;
  }
  Picture texture;
  if (item == "Rotate Image") {
    picture = CubeFaces::Rotate90CW(picture);
    texture = picture;
  } else if (item == "Load New Picture") {
    const QString path = chooseFacePictureFile ? chooseFacePictureFile()
                                               : QFileDialog::getOpenFileName(this, "Load New Picture", QString(),
                                                                              PictureFiles::openDialogFilter());
    if (path.isEmpty()) return;
    QString error;
    const Picture loaded = PictureFiles::open(path, &error);
    if (loaded.isNull()) {
      Module1::ShowMessageBox("Error opening picture " + QFileInfo(path).fileName(), 2);
      return;
    }
    // The well keeps the face's size with the new picture squeezed in; the
    // cube shows the new picture at its own size.
    Picture squeezed = picture.copy();
    squeezed.drawPicture(loaded, squeezed.rect(), loaded.rect());
    picture = squeezed;
    texture = loaded;
  } else if (item == "Invert") {
    CubeFaces::Invert(picture);
    texture = picture;
  } else if (item == "Greyscale") {
    picture = CubeFaces::Greyscale(picture);
    texture = picture;
  } else if (item == "Set to Color") {
    const std::optional<QColor> chosen = Shapes3D::ChooseColor(this, Qt::black, "Select a Color");
    if (!chosen) return;
    picture = CubeFaces::Plain(chosen->rgb());
    texture = picture;
  } else {
    return;
  }
  Canvas4[face]->update();
  window->Obj3D->Material(face).Texture = texture;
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
