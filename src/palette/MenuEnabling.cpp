#include "palette/MenuEnabling.h"

#include <initializer_list>

#include "effects/EffectChooser.h"
#include "palette/MenuBar.h"

namespace MenuEnabling {

namespace {

using namespace EffectChooser;

// Before the pass: an item with AutoEnable and a command starts enabled; a
// submenu title carries no command and starts disabled; the menu titles
// stay available unless the pass disables them.
QHash<QString, bool> automaticState() {
  QHash<QString, bool> enabled;
  for (const Menu::ItemSpec& entry : Menu::items()) {
    switch (entry.kind) {
      case Menu::Kind::Separator: break;
      case Menu::Kind::Title: enabled[entry.name] = true; break;
      case Menu::Kind::Submenu: enabled[entry.name] = false; break;
      default: enabled[entry.name] = entry.autoEnable; break;
    }
  }
  return enabled;
}

}  // namespace

QHash<QString, bool> compute(const State& s) {
  QHash<QString, bool> on = automaticState();
  auto set = [&on](std::initializer_list<const char*> names, bool value) {
    for (const char* name : names) on[name] = value;
  };
  const bool modified = s.document && s.modified;

  on["mnuAbout"] = true;

  if (!s.running) {
    on["mnuOpen"] = s.canOpen;
    on["mnuApply"] = s.convertButtonEnabled;

    if (s.code == Shapes3D || s.code == Deform3D) {
      if (s.document && s.in3D) {
        // With the 3D window open, Save 3DMF is the only file output.
        on["mnuPrint"] = false;
        on["mnuUndo"] = s.code == Deform3D;
        on["mnuSave"] = false;
        on["mnuExport"] = false;
        on["mnuRevert"] = s.code == Deform3D;
        on["mnuSave3DMF"] = true;
        on["mnuApply"] = false;
      } else if (s.document) {
        on["mnuPrint"] = true;
        on["mnuUndo"] = true;
        on["mnuSave"] = s.canSave;
        on["mnuExport"] = s.canSave && s.exportAvailable;
        on["mnuRevert"] = true;
        on["mnuSave3DMF"] = false;
      } else {
        set({"mnuPrint", "mnuUndo", "mnuSave", "mnuExport", "mnuRevert", "mnuSave3DMF"}, false);
      }
    } else {
      on["mnuSave3DMF"] = false;
      on["mnuRevert"] = s.document;
      on["mnuPrint"] = s.document;
      on["mnuUndo"] = modified;
      on["mnuSave"] = s.canSave;
      on["mnuExport"] = s.canSave && s.exportAvailable;
    }

    if (s.in3D) {
      const bool selectable = !(s.code == Shapes3D || s.code == AnimatedFlag || s.code == Text3D);
      set({"mnuSelectAll", "mnuDeselect", "mnuRevert"}, selectable);
      set({"mnuSaveSelection", "mnuRestoreSelection", "mnuRestoreLast", "mnuCrop", "mnuImageSize",
           "mnuZoom", "mnuCopy", "mnuZoomIn", "mnuZoomOut", "mnuStereo", "mnu3DShape", "mnuEmboss",
           "mnuDropShadow", "mnuPrint"},
          false);
    } else {
      on["mnuSelectAll"] = s.document;
      on["mnuDeselect"] = s.didDrag;
      on["mnuSaveSelection"] = s.didDrag;
      on["mnuRestoreSelection"] = s.haveSavedSelection;
      on["mnuRestoreLast"] = s.haveLastSelection;
      on["mnuCrop"] = s.didDrag;
      on["mnuImageSize"] = s.document && !s.zoomedIn;
      on["mnuZoom"] = s.document;
      on["mnuCopy"] = s.didDrag;
      on["mnuZoomIn"] = s.document && !s.zoomedIn;
      on["mnuZoomOut"] = s.document && s.zoomedIn;
      set({"mnu3DGlasses", "mnuMisc", "mnuRotate"}, true);
    }

    if (s.document && s.drawing) {
      set({"mnuZoom", "mnuZoomIn", "mnuZoomOut", "mnuSelectAll", "mnuRevert"}, false);
      on["mnuDeselect"] = true;
    }
  } else {
    set({"mnuOpen", "mnuApply", "mnuUndo", "mnuSave", "mnuExport", "mnuSelectAll", "mnuDeselect",
         "mnuRevert", "mnuPrint", "mnuSaveSelection", "mnuRestoreSelection", "mnuRestoreLast",
         "mnuCrop", "mnuImageSize", "mnuZoom"},
        false);
  }

  if (s.code == RotateCanvas) set({"mnuSelectAll", "mnuDeselect"}, false);

  on["mnuNew"] = !modified;

  set({"mnuDualMonitor", "mnu3DMFView", "mnuTextureSwap", "mnu3DMFColorSwap", "mnuShutterView"},
      !s.in3D);

  if (s.disableUndo) on["mnuUndo"] = false;
  if (s.disableRevert) on["mnuRevert"] = false;

  on["mnuiPhoto"] = on["mnuOpen"];

  // Neither re-running an effect nor replacing the picture may happen under
  // a running conversion or while an effect's 3D window waits for its
  // Apply or Cancel (the Convert button then reads "Cancel").
  if (s.running || s.convertCaptionIsCancel) set({"mnuApply", "mnuNew"}, false);

  return on;
}

}  // namespace MenuEnabling
