#pragma once
// BevelButton: a button with an icon picture beside its caption. A push
// button springs back after a click; a sticky one stays down after a click
// and is released only by code; a menu button drops down its rows and
// reports the chosen one. Action is emitted for clicks and chosen rows only:
// setting the value or the menu row from code does not run the handler.
#include <QToolButton>

#include "platform/Picture.h"

class QMenu;

namespace Widgets {

class BevelButton : public QToolButton {
  Q_OBJECT
public:
  enum class Behaviour { Push, Sticky, Menu };
  explicit BevelButton(Behaviour behaviour, QWidget* parent = nullptr);

  Behaviour behaviour() const { return behaviour_; }

  QString Caption() const { return text(); }
  void setCaption(const QString& caption) { setText(caption); }
  // A null or missing picture shows no icon.
  void setIconPicture(const PictureRef& picture);
  PictureRef IconPicture() const { return icon_; }

  // Down state of a sticky button.
  bool Value() const { return isChecked(); }
  void setValue(bool down) { setChecked(down); }

  // Rows of a menu button.
  void AddRow(const QString& row);
  void DeleteAllRows();
  int MenuCount() const { return rows_.size(); }
  QString List(int row) const { return row >= 0 && row < rows_.size() ? rows_[row] : QString(); }
  // The chosen row; 0 at creation.
  int MenuValue() const { return menuValue_; }
  void setMenuValue(int row) { menuValue_ = row; }
  QMenu* rowMenu() const { return menu_; }

signals:
  void Action();

protected:
  void nextCheckState() override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void fitIcon();

  Behaviour behaviour_;
  PictureRef icon_;
  QMenu* menu_ = nullptr;
  QStringList rows_;
  int menuValue_ = 0;
};

}  // namespace Widgets
