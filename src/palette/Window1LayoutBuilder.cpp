#include "palette/Window1LayoutBuilder.h"

#include "platform/widgets/Fonts.h"

namespace PaletteLayout {
namespace {

QFont fontFor(unsigned flags) {
  if (flags & Small) return Widgets::smallSystemFont();
  if (flags & Standard) return Widgets::systemFont(0);
  if (flags & Ten) return Widgets::systemFont(10);
  if (flags & Twelve) return Widgets::systemFont(12);
  return Widgets::systemFont(11);
}

}  // namespace

void LayoutBuilder::place(QWidget* control, const char* name, QWidget* in, QRect box,
                          unsigned flags) {
  control->setObjectName(QString::fromLatin1(name));
  control->setProperty(kControlProperty, true);
  control->setParent(in);
  // Layout rectangles are in window coordinates; children sit in their
  // container's.
  const QPoint origin = in == root_ ? QPoint() : in->mapTo(root_, QPoint());
  control->setGeometry(box.translated(-origin));
  control->setFont(fontFor(flags));
  Widgets::followFrameworkTextSizes(control);
  control->setEnabled(!(flags & Off));
  control->setVisible(!(flags & Hidden));
}

void LayoutBuilder::groupBox(QGroupBox*& control, const char* name, QWidget* in, QRect box,
                             const QString& caption, unsigned flags) {
  control = new QGroupBox(caption);
  place(control, name, in, box, flags);
}

void LayoutBuilder::pagePanel(Widgets::PagePanel*& control, const char* name, QWidget* in,
                              QRect box, int pageCount, unsigned flags) {
  control = new Widgets::PagePanel(pageCount);
  place(control, name, in, box, flags);
  // Pages fill the panel from the start, so controls placed on them are
  // never clipped before the panel is first laid out.
  for (int index = 0; index < pageCount; ++index)
    control->page(index)->setGeometry(QRect(QPoint(), box.size()));
}

void LayoutBuilder::bevelButton(Widgets::BevelButton*& control, const char* name,
                                Widgets::BevelButton::Behaviour behaviour, QWidget* in,
                                QRect box, const QString& caption, const PictureRef& icon,
                                unsigned flags) {
  control = new Widgets::BevelButton(behaviour);
  control->setCaption(caption);
  control->setIconPicture(icon);
  if (flags & On) control->setValue(true);
  place(control, name, in, box, flags);
}

void LayoutBuilder::pushButton(QPushButton*& control, const char* name, QWidget* in,
                               QRect box, const QString& caption, unsigned flags) {
  control = new QPushButton(caption);
  control->setAutoDefault(false);
  // Keys typed in the palette belong to the window (3D movement): clicks do
  // not move the focus to a button, slider or menu; Tab still reaches them.
  control->setFocusPolicy(Qt::TabFocus);
  control->setDefault(flags & Default);
  place(control, name, in, box, flags);
}

void LayoutBuilder::label(Widgets::StaticText*& control, const char* name, QWidget* in,
                          QRect box, const QString& text, unsigned flags) {
  control = new Widgets::StaticText();
  control->setText(text);
  control->setAlignment(((flags & Centred) ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
  control->setWordWrap(flags & Wraps);
  place(control, name, in, box, flags);
  // Several labels reach over the left end of their slider: beneath it they
  // still show, and the slider keeps its clicks.
  control->lower();
}

void LayoutBuilder::editField(QLineEdit*& control, const char* name, QWidget* in, QRect box,
                              const QString& text, unsigned flags, int maxLength) {
  control = new QLineEdit(text);
  // Without a limit the field takes as much as a line edit can hold.
  if (maxLength > 0) control->setMaxLength(maxLength);
  place(control, name, in, box, flags);
}

void LayoutBuilder::slider(QSlider*& control, const char* name, QWidget* in, QRect box,
                           Range range, unsigned flags) {
  control = new QSlider(Qt::Horizontal);
  control->setRange(range.minimum, range.maximum);
  control->setValue(range.value);
  control->setSingleStep(range.lineStep);
  control->setPageStep(range.pageStep);
  control->setTracking(!(flags & NotLive));
  // A slider takes the focus when clicked, so the arrows then step it; in
  // 3D mode the movement keys still go to the model (Window1Selection.cpp).
  control->setFocusPolicy(Qt::StrongFocus);
  place(control, name, in, box, flags);
}

void LayoutBuilder::checkBox(QCheckBox*& control, const char* name, QWidget* in, QRect box,
                             const QString& caption, unsigned flags) {
  control = new QCheckBox(caption);
  control->setFocusPolicy(Qt::TabFocus);
  control->setChecked(flags & On);
  place(control, name, in, box, flags);
  Widgets::fitCaptionToWidth(control);
}

void LayoutBuilder::radioButton(QRadioButton*& control, const char* name, QWidget* in,
                                QRect box, const QString& caption, unsigned flags) {
  control = new QRadioButton(caption);
  control->setFocusPolicy(Qt::TabFocus);
  place(control, name, in, box, flags);
  Widgets::fitCaptionToWidth(control);
  // Checked once placed, so it joins the set of its container.
  control->setChecked(flags & On);
}

void LayoutBuilder::popupMenu(QComboBox*& control, const char* name, QWidget* in, QRect box,
                              const QStringList& rows, int row, unsigned flags) {
  control = new QComboBox();
  control->addItems(rows);
  control->setCurrentIndex(row);
  control->setFocusPolicy(Qt::TabFocus);
  place(control, name, in, box, flags);
}

void LayoutBuilder::swatch(Widgets::ColorRectangle*& control, const char* name, QWidget* in,
                           QRect box, QRgb fill, unsigned flags) {
  control = new Widgets::ColorRectangle();
  control->setFillColor(QColor::fromRgb(fill));
  place(control, name, in, box, flags);
}

void LayoutBuilder::canvas(Widgets::Canvas*& control, const char* name, QWidget* in,
                           QRect box, unsigned flags, const PictureRef& backdrop) {
  control = new Widgets::Canvas();
  control->setBackdrop(backdrop);
  place(control, name, in, box, flags);
}

void LayoutBuilder::separator(QFrame*& control, const char* name, QWidget* in, QRect box,
                              unsigned flags) {
  control = new QFrame();
  control->setFrameShape(QFrame::HLine);
  control->setFrameShadow(QFrame::Sunken);
  place(control, name, in, box, flags);
}

void LayoutBuilder::progressBar(Widgets::ProgressBar*& control, const char* name, QWidget* in,
                                QRect box, Range range, unsigned flags) {
  control = new Widgets::ProgressBar();
  control->setRange(range.minimum, range.maximum);
  control->setValue(range.value);
  place(control, name, in, box, flags);
}

void LayoutBuilder::listBox(QListWidget*& control, const char* name, QWidget* in, QRect box,
                            unsigned flags) {
  control = new QListWidget();
  place(control, name, in, box, flags);
}

}  // namespace PaletteLayout
