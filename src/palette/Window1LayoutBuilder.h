#pragma once
// The palette's layout tables are written as one call per control through
// LayoutBuilder: kind, name, container, rectangle in the palette's window
// coordinates at creation, caption and settings. The builder turns the
// window rectangle into the container's coordinates, applies the framework's
// fonts and the enabled and visible states, and names the control.
#include <QRect>
#include <QStringList>

#include "palette/Window1.h"

namespace PaletteLayout {

// Settings of one control, combined with |.
enum Flag : unsigned {
  Off = 1u << 0,       // created disabled
  Hidden = 1u << 1,    // created invisible
  On = 1u << 2,        // check box checked, radio button checked, sticky button down
  Standard = 1u << 3,  // the control's standard text size instead of 11
  Small = 1u << 4,     // the small system font
  Ten = 1u << 5,       // text size 10
  Twelve = 1u << 6,    // text size 12
  Centred = 1u << 7,   // label text centred
  Wraps = 1u << 8,     // label text on several lines
  NotLive = 1u << 9,   // slider reports its value only when released
  Default = 1u << 10,  // the window's default button
};

struct Range {
  int minimum, maximum, value, lineStep, pageStep;
};

// Marks every control the builder creates, so tests can list them.
inline constexpr const char* kControlProperty = "paletteControl";

class LayoutBuilder {
public:
  // root is the palette's content widget: its coordinates are the window's.
  explicit LayoutBuilder(QWidget* root) : root_(root) {}

  QWidget* window() const { return root_; }

  void groupBox(QGroupBox*& control, const char* name, QWidget* in, QRect box,
                const QString& caption, unsigned flags = 0);
  void pagePanel(Widgets::PagePanel*& control, const char* name, QWidget* in, QRect box,
                 int pageCount, unsigned flags = 0);
  void bevelButton(Widgets::BevelButton*& control, const char* name,
                   Widgets::BevelButton::Behaviour behaviour, QWidget* in, QRect box,
                   const QString& caption, const PictureRef& icon, unsigned flags = 0);
  void pushButton(QPushButton*& control, const char* name, QWidget* in, QRect box,
                  const QString& caption, unsigned flags = 0);
  void label(Widgets::StaticText*& control, const char* name, QWidget* in, QRect box,
             const QString& text, unsigned flags = 0);
  void editField(QLineEdit*& control, const char* name, QWidget* in, QRect box,
                 const QString& text, unsigned flags = 0, int maxLength = 0);
  void slider(QSlider*& control, const char* name, QWidget* in, QRect box, Range range,
              unsigned flags = 0);
  void checkBox(QCheckBox*& control, const char* name, QWidget* in, QRect box,
                const QString& caption, unsigned flags = 0);
  void radioButton(QRadioButton*& control, const char* name, QWidget* in, QRect box,
                   const QString& caption, unsigned flags = 0);
  void popupMenu(QComboBox*& control, const char* name, QWidget* in, QRect box,
                 const QStringList& rows = {}, int row = -1, unsigned flags = 0);
  void swatch(Widgets::ColorRectangle*& control, const char* name, QWidget* in, QRect box,
              QRgb fill, unsigned flags = 0);
  void canvas(Widgets::Canvas*& control, const char* name, QWidget* in, QRect box,
              unsigned flags = 0, const PictureRef& backdrop = nullptr);
  void separator(QFrame*& control, const char* name, QWidget* in, QRect box,
                 unsigned flags = 0);
  void progressBar(Widgets::ProgressBar*& control, const char* name, QWidget* in, QRect box,
                   Range range, unsigned flags = 0);
  void listBox(QListWidget*& control, const char* name, QWidget* in, QRect box,
               unsigned flags = 0);

private:
  // Names, parents and places the control, then applies font and states.
  void place(QWidget* control, const char* name, QWidget* in, QRect box, unsigned flags);

  QWidget* root_;
};

// The tables, one function per group, in the files Window1Layout*.cpp.
void createChooserAndTwoDGroups(Window1& palette, LayoutBuilder& build);
void createShapesMiscRotate(Window1& palette, LayoutBuilder& build);
void createOtherGroup(Window1& palette, LayoutBuilder& build);

}  // namespace PaletteLayout

// Passes the palette's control member together with its documented name;
// the tables call the palette `w`.
#define NAMED(control) w.control, #control
