// The tree view's state and the pieces its files share. Items are nodes owned by their parent;
// an HTREEITEM is a node's address, checked against the live set before use. "Visible" items
// are those whose ancestors are all expanded; the view shows a window of them.
#pragma once
#include <commctrl.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "commctrl/hold_gesture.h"
#include "gwes/controls/scroll_bar.h"

namespace zb::cc {

struct TvNode {
  std::u16string text;
  bool textCallback = false;
  int image = 0, selectedImage = 0;
  UINT state = 0;
  LPARAM lParam = 0;
  int children = 0;  // cChildren: 0, 1, or I_CHILDRENCALLBACK
  // The lines its row takes: more than one only where a tree that never scrolls sideways wraps
  // a long label. `measuredRoom` is the label's room they were counted for, -1 to count again.
  int lines = 1;
  int measuredRoom = -1;
  TvNode* parent = nullptr;
  std::vector<std::unique_ptr<TvNode>> kids;
  HTREEITEM handle() { return reinterpret_cast<HTREEITEM>(this); }
};

struct TreeView {
  TvNode root;  // holds the top-level items
  std::set<const TvNode*> live;
  TvNode* selected = nullptr;
  TvNode* dropHilite = nullptr;
  TvNode* top = nullptr;       // the first visible row shown
  HFONT font = nullptr;
  HIMAGELIST normal = nullptr, stateImages = nullptr;
  HIMAGELIST checkImages = nullptr;  // made for TVS_CHECKBOXES, ours to free
  int indent = 0;
  int itemHeight = 0;
  COLORREF bk = CLR_NONE, text = CLR_NONE;
  bool focused = false;
  bool redraw = true;
  HWND edit = nullptr;         // the label being edited
  TvNode* editing = nullptr;
  WNDPROC editProc = nullptr;
  TvNode* pressed = nullptr;   // the item a press went down on
  bool pressedSelected = false;
  HoldGesture hold;
  zb::wm::BarTracker bar;
  int left = 0;               // how far the rows are scrolled to the left, in pixels
  bool wide = false;          // the rows are wider than the tree: the horizontal bar shows
  ~TreeView();
};

std::shared_ptr<TreeView> TreeViewOf(HWND hwnd);

// Finds a node from a handle; TVI_ROOT and null give the root.
TvNode* NodeOf(TreeView& tv, HTREEITEM item, bool rootAllowed);

// Visible rows and geometry.
std::vector<TvNode*> VisibleRows(TreeView& tv);
int RowOf(TreeView& tv, TvNode* node);  // index in VisibleRows, -1 when not visible
int Depth(const TvNode* node);
int ItemHeight(HWND hwnd, TreeView& tv);
int Indent(HWND hwnd, TreeView& tv);
RECT RowsArea(HWND hwnd, TreeView& tv);
// The rows from the top that show whole; past the last row, the room left counts a row a line.
int PageRows(HWND hwnd, TreeView& tv);
int TopRow(TreeView& tv);
RECT RowRect(HWND hwnd, TreeView& tv, int row);
// A label's lines in `width` pixels of the DC's font: words while they fit, a word wider than a
// line cut where the line ends.
std::vector<std::u16string> WrapLabel(HDC dc, const std::u16string& text, int width);
// The vertical bar counts lines: the first line of a shown row, and the row a line belongs to.
int LineOfRow(const std::vector<TvNode*>& rows, int row);
int RowAtLine(const std::vector<TvNode*>& rows, int line);
// The shown row under a y of the client area, -1 past the rows.
int RowAtY(HWND hwnd, TreeView& tv, int y);
// The parts of a shown item's row: the button, the state image, the image and the label.
struct TvParts {
  RECT row, button, state, image, label;
};
TvParts PartsOf(HWND hwnd, TreeView& tv, TvNode* node, int row);
bool HasChildren(HWND hwnd, TreeView& tv, TvNode* node);
bool HasButton(HWND hwnd, TreeView& tv, TvNode* node);

std::u16string TextOf(HWND hwnd, TreeView& tv, TvNode* node);
int ImageOf(HWND hwnd, TreeView& tv, TvNode* node, bool selected);

void Relayout(HWND hwnd, TreeView& tv);
// Has the lines of `node` and its descendants counted again (their font changed).
void ForgetLines(TvNode& node);
// Measures the rows and shows the horizontal bar when they are wider than the tree (the paint
// and the horizontal scroll ask, so that filling a tree measures nothing).
void FitRowWidth(HWND hwnd, TreeView& tv);
void SetTopRow(HWND hwnd, TreeView& tv, int row);
void Show(HWND hwnd, TreeView& tv, TvNode* node);  // expands its ancestors and scrolls to it
bool Expand(HWND hwnd, TreeView& tv, TvNode* node, UINT code, bool fromUser);
bool Select(HWND hwnd, TreeView& tv, TvNode* node, UINT action);
void DeleteNode(HWND hwnd, TreeView& tv, TvNode* node);
HWND BeginEdit(HWND hwnd, TreeView& tv, TvNode* node);
bool EndEdit(HWND hwnd, TreeView& tv, bool cancel);

LRESULT NotifyTree(HWND hwnd, UINT code, NMTREEVIEWW* n);
void FillItem(TvNode* node, TVITEMW& out);

void PaintTreeView(HWND hwnd, TreeView& tv);
LRESULT TreeViewInput(HWND hwnd, TreeView& tv, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace zb::cc
