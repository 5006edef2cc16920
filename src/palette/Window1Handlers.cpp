// Connects the palette controls' events to the palette's handlers, in the
// order the controls are created. One line per handler, added together with
// the handler's behaviour:
//   Action, ValueChanged, Change and TextChange are Qt signals
//     (QPushButton::clicked, BevelButton::Action, QCheckBox::toggled,
//      QSlider::valueChanged, QComboBox::currentIndexChanged,
//      QLineEdit::textChanged), emitted for code-set values too except the
//      bevel buttons' (see platform/widgets/BevelButton.h);
//   MouseDown, MouseUp, MouseEnter and Paint are the hooks onMouseDown,
//     onMouseUp, onMouseEnter and onPaint of Canvas, ColorRectangle and
//     StaticText (a MouseDown hook answers whether it takes the mouse).
#include "palette/Window1.h"

void Window1::bindHandlers() {
  Canvas3->onPaint = [this](QPainter& graphics) { Canvas3_Paint(graphics); };
  bindSecondPictureHandlers();
  bindStereogramPageHandlers();
  bindConvertHandlers();
  bindGelPageHandlers();
  bindTools3DHandlers();
}
