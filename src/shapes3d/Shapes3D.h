#pragma once
// Pieces the 3D Shapes and six-sided cube previews share between the palette
// handlers, the shape window and the keys.

#include <QColor>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace Shapes3D {

// The mesh template of a shape code (0 cube, 1 ball, 2 conemesh, 3 tube,
// 4 ball2); empty outside 0..4.
QString ShapeTemplate(int shapeIndex);

// The selection's box in picture coordinates for a 3D preview (both ends
// included, clipped to the document). Empty, after a message, when there
// is no document, the box has no width or no height, or it lies off the
// picture.
QRect PreviewBox();

// The shape view rendered into the document: false (with a message, the
// preview still open) when the view gives no picture or the undo copy
// cannot be stored.
bool ApplyPreview();

// The colour dialog of the pages' swatches (Window1::colorDialogHook in
// tests): the chosen colour, or nothing when the user cancelled.
std::optional<QColor> ChooseColor(QWidget* parent, const QColor& start, const QString& prompt);

// Save 3DMF's file dialog (proposed path in, chosen path out, empty for
// Cancel). Tests answer here instead of the dialog.
inline std::function<QString(const QString& proposedPath)> chooseSave3DMFFile;
// The 3DMF viewer (tdViewer.Show); set by the viewer's owner.
inline std::function<void()> showViewer;
// The deform editor's whole model text (TDDeform.sss); set by its owner.
inline std::function<QString()> deformModelText;

}  // namespace Shapes3D
