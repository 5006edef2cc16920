#pragma once
// The effect chooser's tables: which effect code each of the sixteen chooser
// rows stands for, and how the palette lays itself out for each code. The
// chooser lists the effects in another order than their codes, so the row is
// never the code; only these tables translate between them.

#include <array>
#include <optional>

namespace EffectChooser {

inline constexpr int RowCount = 16;

// Effect codes (held in Window1::RadioIndex).
enum EffectCode : int {
  Glasses3D = 0,
  Faux3DGlasses = 1,
  Emboss = 2,
  Stereogram = 3,
  DropShadow = 4,
  Glasses3DTwoFrame = 5,
  Shapes3D = 6,
  Miscellaneous = 7,
  RotateCanvas = 8,
  Deform3D = 9,
  AnimatedFlag = 10,
  Text3D = 11,
  BlackAndWhiteCutout = 12,
  GelButton = 13,
  SixSidedCube = 14,
  Glasses3DDepthmap = 15,
};

struct Row {
  const char* caption;  // row text, also the chooser's caption while chosen
  int code;
  const char* icon;     // name of the resource picture shown on the chooser
};

// The sixteen rows in chooser order.
const std::array<Row, RowCount>& rows();

// The effect code of a chooser row; none for a row outside 0..15.
std::optional<int> codeForRow(int row);
// The chooser row of an effect code; none for a code outside 0..15.
std::optional<int> rowForCode(int code);

// The settings group each effect shows (named after its group box).
enum class SettingsGroup {
  Offsets,        // GroupBox3
  DropShadow,     // GroupBox4
  Stereogram,     // GroupBox5
  TwoFrame,       // GroupBox6
  Shapes3D,       // GroupBox7
  Miscellaneous,  // GroupBox8
  RotateCanvas,   // GroupBox9
  Other,          // GroupBox10, one page of PagePanel2
};

// What an effect does to the selection tools (BevelButton2 to BevelButton4).
enum class SelectionTools {
  Unchanged,         // pressed states kept, lasso and line lasso enabled
  RectangleOnly,     // rectangle pressed, lasso and line lasso released and disabled
  RectanglePressed,  // rectangle pressed, the other two enabled and left as they were
};

inline constexpr int NarrowPaletteWidth = 257;
inline constexpr int WidePaletteWidth = 533;     // Gel Button only
inline constexpr int NarrowGroupWidth = 246;
inline constexpr int WideGroupWidth = 523;
inline constexpr int NarrowPagePanelWidth = 232;
inline constexpr int WidePagePanelWidth = 504;

struct Layout {
  SettingsGroup group;
  int groupTop;          // top edge of the shown settings group
  int progressTop;       // top edge of GroupBox1 (progress bar, Convert, help)
  int paletteHeight;
  int paletteWidth;
  int progressWidth;     // width of GroupBox1
  // The "Other" group (codes 9 to 15 only; page -1 otherwise).
  int otherPage = -1;
  const char* otherCaption = nullptr;
  int otherHeight = 0;   // 0: the group's height is left as it is
  int otherWidth = NarrowGroupWidth;
  int pagePanelHeight = 0;  // 0: left as it is
  int pagePanelWidth = NarrowPagePanelWidth;
  SelectionTools tools = SelectionTools::Unchanged;
  bool hideSelectionTools = false;  // GroupBox2 hidden
  bool clearDidDrag = false;
  bool clearCanApply = false;
  bool showLogo = false;            // Canvas3
  bool yellowBlueEnabled = false;   // CheckBox9, only meaningful for the Offsets group
};

// The layout of an effect code; codes outside 0..15 are not valid here.
const Layout& layoutFor(int code);

// The page of PagePanel1 that shows the options of a Miscellaneous filter
// (PopupMenu2's row); none when the row is outside 0..8 (page unchanged).
std::optional<int> miscPageForFilter(int filterRow);

// The Filter menu's effect commands: the chooser row each selects and, for
// the Miscellaneous and Rotate Canvas commands, the pop-up row it sets first.
enum class CommandPopup { None, MiscFilter /* PopupMenu2 */, Rotation /* PopupMenu3 */ };
struct EffectCommand {
  const char* item;  // menu item name
  int row;
  CommandPopup popup;
  int popupRow;
};
const std::array<EffectCommand, 27>& effectCommands();
// The command of a menu item, or null when the item is no effect command.
const EffectCommand* effectCommand(const char* item);

}  // namespace EffectChooser
