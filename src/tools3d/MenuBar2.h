#pragma once
// MenuBar2: the 3DMF viewer's menu bar. "File": "Open 3DMF", "Create New
// Picture", "Save Picture", "Close"; "Options": "Auto Rotate" and "Use
// Large Increments" (check marks), "Toggle Wireframe", "Toggle Background",
// "Set Background Color". Items are found by name.
#include <QAction>
#include <QMenuBar>

class MenuBar2 : public QMenuBar {
  Q_OBJECT
public:
  explicit MenuBar2(QWidget* parent = nullptr);
  QAction* item(const QString& name) const;
};
