#include "platform/widgets/BevelButton.h"

#include <QMenu>
#include <QPixmap>

#include "platform/widgets/DisplayImage.h"

namespace Widgets {

BevelButton::BevelButton(Behaviour behaviour, QWidget* parent)
    : QToolButton(parent), behaviour_(behaviour) {
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  setFocusPolicy(Qt::NoFocus);
  switch (behaviour_) {
    case Behaviour::Push:
      connect(this, &QToolButton::clicked, this, &BevelButton::Action);
      break;
    case Behaviour::Sticky:
      setCheckable(true);
      connect(this, &QToolButton::clicked, this, &BevelButton::Action);
      break;
    case Behaviour::Menu:
      menu_ = new QMenu(this);
      setMenu(menu_);
      setPopupMode(QToolButton::InstantPopup);
      connect(menu_, &QMenu::triggered, this, [this](QAction* chosen) {
        menuValue_ = chosen->data().toInt();
        emit Action();
      });
      break;
  }
}

void BevelButton::setIconPicture(const PictureRef& picture) {
  icon_ = picture;
  if (!icon_ || icon_->isNull()) {
    setIcon(QIcon());
    return;
  }
  setIcon(QIcon(QPixmap::fromImage(displayImage(*icon_))));
  fitIcon();
}

void BevelButton::AddRow(const QString& row) {
  if (!menu_) return;
  QAction* action = menu_->addAction(row);
  action->setData(int(rows_.size()));
  rows_.append(row);
}

void BevelButton::DeleteAllRows() {
  if (menu_) menu_->clear();
  rows_.clear();
}

// A sticky button goes down on a click but never up: only code releases it.
void BevelButton::nextCheckState() {
  if (behaviour_ == Behaviour::Sticky)
    setChecked(true);
  else
    QToolButton::nextCheckState();
}

void BevelButton::resizeEvent(QResizeEvent* event) {
  QToolButton::resizeEvent(event);
  fitIcon();
}

// The icon keeps its own size unless the button is too low for it.
void BevelButton::fitIcon() {
  if (!icon_ || icon_->isNull()) return;
  const int room = qMax(8, height() - 6);
  QSize size = icon_->size();
  if (size.height() > room) size = size.scaled(size.width(), room, Qt::KeepAspectRatio);
  setIconSize(size);
}

}  // namespace Widgets
