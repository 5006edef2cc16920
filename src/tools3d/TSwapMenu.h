#pragma once
// TSwapMenu: the menu bar of the two 3DMF swappers. "File": "Open 3DMF",
// "Save 3DMF", "Close"; "Edit": "Copy", "Paste". Each window carries its own
// bar (a Qt menu bar belongs to one window); items are found by name.
#include <QAction>
#include <QMenuBar>

class TSwapMenu : public QMenuBar {
  Q_OBJECT
public:
  explicit TSwapMenu(QWidget* parent = nullptr);

  // The menu or item of that name (FileMenu, mnuOpen, mnuSave, mnuClose,
  // EditMenu, EditCopy, EditPaste), or null.
  QAction* item(const QString& name) const;
};
