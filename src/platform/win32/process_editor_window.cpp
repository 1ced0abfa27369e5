/*
 * Builds the process rule editor on the shared rule-editor window: five typed fields, two
 * pictures, and a report list of the captured program's process tree with a refresh button. Each
 * control event is forwarded to ProcessEditorEvents, and the logic pushes values back through
 * SetField, SetExecutableIcon and ShowChildren. m_rows mirrors what the list shows, and the
 * notify, tip and drawing code all index it by row. The pick state is the list's own check box in
 * column 0, while the limit box in column 1 is painted in post-paint and toggled by hit-testing
 * clicks. m_fillingChildren keeps the program's own check changes from being vetoed or reported as
 * picks.
 */
#include "platform/win32/process_editor_window.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/control_ids.h"
#include "platform/platform_texts.h"
#include "platform/protected_windows.h"
#include "platform/win32/dpi.h"
#include "platform/win32/text_encoding.h"
#include "platform/win32/resources/resource_ids.h"

namespace vantrel::win32 {

namespace {

constexpr wchar_t kProcessEditorWindowClass[] = L"VantrelProcessEditor";
static_assert(SameAscii(kProcessEditorWindowClass, kProcessEditorClass), "the class the logic knows as ours");

// Rectangles read as left, top, width, height: the first label runs from 40 to 105, where its
// field starts.
constexpr EditorLabel kLabels[] = {
    {{40, 40, 65, 20}, text::kWindowHandleLabel}, {{390, 40, 65, 20}, text::kProcessTitleLabel}, {{40, 90, 65, 20}, text::kProcessNameLabel},
    {{392, 90, 63, 20}, text::kProcessPathLabel}, {{40, 140, 65, 20}, text::kRuleTextLabel},
};

// In ProcessField order: 进程窗口句柄, 进程窗口标题, 进程窗口名称, 进程窗口路径, 进程规则文本. Plain
// boxes the user can type into: a capture fills them, the user may correct them.
constexpr EditorField kFields[] = {
    {{105, 38, 221, 24}, FieldStyle::Typed}, {{455, 38, 250, 24}, FieldStyle::Typed},
    {{105, 88, 250, 24}, FieldStyle::Typed}, {{455, 88, 250, 24}, FieldStyle::Typed},
    {{105, 138, 571, 24}, FieldStyle::Typed},
};

// These values index the .pictures list in Layout, so their order must match it: executable icon
// first, capture icon second.
enum Picture { kExecutableIcon, kCaptureIcon };  // 残留进程图标, 进程图标

// The list of the process tree, under the rule text: its label, the list and "刷新".
constexpr Rect kChildrenLabelPlace{40, 190, 65, 20};
// The list ends at 105 + 520 = 625, leaving five pixels before the refresh button at 630.
constexpr Rect kChildrenPlace{105, 186, 520, 180};
constexpr Rect kRefreshPlace{630, 186, 75, 26};
// In text::kChildColumnTitles order: name (with the pick box), the limit box, description, path.
constexpr int kChildColumnWidths[] = {140, 80, 120, 160};
// The sub-item index of the limit box, used by both the click hit-test and the post-paint cell
// rectangle.
constexpr int kLimitColumn = 1;
constexpr int kLimitBoxSize = 13;  // at 96 DPI, as a check box's own

RuleEditorLayout Layout(const ProcessEditorTexts& texts) {
  return {
      .className = kProcessEditorWindowClass,
      .window = {60, 60, 760, 430},
      .fieldIdBase = kIdProcessEditorField,
      .labels = kLabels,
      .fields = kFields,
      .pictures =
          {
              {{325, 38, 30, 24}, kIdProcessEditorExecutableIcon},
              {{675, 138, 30, 24}, kIdProcessEditorCaptureIcon, IDI_CAPTURE, true, texts.captureIconHelp},
          },
      .captureIcon = kCaptureIcon,
      .executableIcon = kExecutableIcon,
      .wholeTextField = static_cast<int>(ProcessField::进程窗口路径),
      // An empty rule-text box shows how a rule is written.
      .cueField = texts.ruleTextPattern,
      .cueFieldIndex = static_cast<int>(ProcessField::进程规则文本),
  };
}

}  // namespace

ProcessEditorWindow::ProcessEditorWindow(HWND owner, const ProcessEditorTexts& texts, ProcessEditorEvents& events)
    : RuleEditorWindow(owner, Layout(texts)), m_events(events) {}

void ProcessEditorWindow::OnCreated() { m_events.OnCreated(*this); }

// The executable icon gets no handlers, and the capture icon forwards only left press and release,
// since its right press is left null.
PictureBox::Events ProcessEditorWindow::PictureEvents(int picture) {
  if (picture != kCaptureIcon) return {};
  return {.onLeftPress = [this] { m_events.OnIconPress(); },
          .onLeftRelease = [this] { m_events.OnIconRelease(); },
          .onRightPress = nullptr};
}

void ProcessEditorWindow::OnTick() { m_events.OnTick(); }

void ProcessEditorWindow::CreateOwnControls() {
  m_childrenLabel = CreateControl(L"STATIC", text::kChildrenLabel, SS_LEFT, 0);
  m_children = CreateControl(WC_LISTVIEWW, "",
                             WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                             kIdProcessEditorChildren);
  // LVS_EX_CHECKBOXES puts the pick box in column 0 as a state image, and LVS_EX_INFOTIP makes the
  // list ask for tips through LVN_GETINFOTIPW.
  ListView_SetExtendedListViewStyle(m_children,
                                    LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP | LVS_EX_DOUBLEBUFFER);
  // Columns start at their 96-DPI widths; PlaceOwnControls rescales them to m_dpi each time the
  // controls are placed.
  for (int i = 0; i < static_cast<int>(std::size(kChildColumnWidths)); ++i) {
    std::wstring title = Widen(text::kChildColumnTitles[i]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    // The title string outlives the SendMessageW call, whose column data points into it.
    column.pszText = title.data();
    column.cx = kChildColumnWidths[i];
    column.iSubItem = i;
    SendMessageW(m_children, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
  }
  m_refresh = CreateControl(L"BUTTON", text::kRefreshChildrenButton, WS_TABSTOP | BS_PUSHBUTTON,
                            kIdProcessEditorRefresh);
}

void ProcessEditorWindow::PlaceOwnControls() {
  Place(m_childrenLabel, kChildrenLabelPlace);
  Place(m_children, kChildrenPlace);
  Place(m_refresh, kRefreshPlace);
  for (int i = 0; i < static_cast<int>(std::size(kChildColumnWidths)); ++i)
    SendMessageW(m_children, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(i), ScaleForDpi(kChildColumnWidths[i], m_dpi));
}

void ProcessEditorWindow::OnControlCommand(int id, int code) {
  if (id == kIdProcessEditorRefresh && code == BN_CLICKED) m_events.OnRefreshChildren();
}

// Rows are rewritten in place while they stand for the same processes, so a tick does not
// rebuild the list under the click that made it; a new tree replaces them.
void ProcessEditorWindow::ShowChildren(const std::vector<ChildRow>& rows) {
  // Inserting rows and setting check states both raise LVN_ITEMCHANGING and LVN_ITEMCHANGED; the
  // flag keeps those from being vetoed or sent to the logic as user picks.
  m_fillingChildren = true;
  // The tree counts as unchanged when the row count and each row's name and path match; depth,
  // description, limited, picked and tip do not force a rebuild.
  bool same = rows.size() == m_rows.size();
  for (std::size_t i = 0; same && i < rows.size(); ++i)
    same = rows[i].name == m_rows[i].name && rows[i].path == m_rows[i].path;
  if (!same) {
    SendMessageW(m_children, LVM_DELETEALLITEMS, 0, 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      std::wstring name = Widen(rows[i].name);
      LVITEMW item{};
      item.mask = LVIF_TEXT | LVIF_INDENT;
      item.iItem = static_cast<int>(i);
      // Depth 1 shows unindented, and depth 3 is indented two steps.
      item.iIndent = rows[i].depth - 1;
      item.pszText = name.data();
      SendMessageW(m_children, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
      // Column 1 stays empty because the limit box is painted over it after the row.
      const std::string cells[] = {"", rows[i].description, rows[i].path};
      for (int column = 1; column <= 3; ++column) {
        std::wstring cell = Widen(cells[column - 1]);
        LVITEMW sub{};
        sub.iSubItem = column;
        sub.pszText = cell.data();
        SendMessageW(m_children, LVM_SETITEMTEXTW, i, reinterpret_cast<LPARAM>(&sub));
      }
    }
  }
  // m_rows is replaced in both cases, so painting, tips and notifications read the new limited,
  // picked and tip values.
  m_rows = rows;
  for (std::size_t i = 0; i < rows.size(); ++i) ListView_SetCheckState(m_children, static_cast<int>(i), rows[i].picked);
  // The limit boxes are painted from m_rows, so the list is repainted even when no row was
  // rebuilt; FALSE skips erasing the background.
  InvalidateRect(m_children, nullptr, FALSE);
  m_fillingChildren = false;
}

// Returns true for the list's notifications it handles, with result as the message's answer, and
// false to let other handling run.
bool ProcessEditorWindow::OnControlNotify(NMHDR* header, LRESULT& result) {
  if (header->hwndFrom != m_children) return false;
  switch (header->code) {
    case LVN_ITEMCHANGING: {
      // A protected process's box stays clear: no rule may end it.
      const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
      // Only a change in the state-image bits is a check change; selection and focus changes pass.
      const bool checkChange = (change->uChanged & LVIF_STATE) != 0 &&
                               ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK) != 0;
      const auto row = static_cast<std::size_t>(change->iItem);
      // A TRUE result here vetoes the change, and only user changes on rows with a non-empty
      // protectedTip are vetoed.
      result = !m_fillingChildren && checkChange && row < m_rows.size() && !m_rows[row].protectedTip.empty();
      return true;
    }
    case LVN_ITEMCHANGED: {
      const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
      const bool checkChange = (change->uChanged & LVIF_STATE) != 0 &&
                               ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK) != 0;
      const auto row = static_cast<std::size_t>(change->iItem);
      // State image 2 is the ticked box, 1 the clear one.
      if (!m_fillingChildren && checkChange && row < m_rows.size())
        m_events.OnChildPicked(row, ((change->uNewState & LVIS_STATEIMAGEMASK) >> 12) == 2);
      return true;
    }
    case NM_CLICK: {
      LVHITTESTINFO hit{};
      hit.pt = reinterpret_cast<const NMITEMACTIVATE*>(header)->ptAction;
      SendMessageW(m_children, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      const auto row = static_cast<std::size_t>(hit.iItem);
      // The view never flips limited itself: the box changes only when new rows arrive through
      // ShowChildren.
      if (hit.iItem >= 0 && hit.iSubItem == kLimitColumn && row < m_rows.size())
        m_events.OnChildLimited(row, !m_rows[row].limited);
      return true;
    }
    case LVN_GETINFOTIPW: {
      auto* tip = reinterpret_cast<NMLVGETINFOTIPW*>(header);
      const auto row = static_cast<std::size_t>(tip->iItem);
      if (row >= m_rows.size() || tip->pszText == nullptr || tip->cchTextMax <= 0) return true;
      // Protected rows show their reason and the others their path; m_tip keeps the text alive,
      // and lstrcpynW cuts it to cchTextMax including the terminator.
      m_tip = Widen(m_rows[row].protectedTip.empty() ? m_rows[row].path : m_rows[row].protectedTip);
      lstrcpynW(tip->pszText, m_tip.c_str(), tip->cchTextMax);
      return true;
    }
    case NM_CUSTOMDRAW:
      result = DrawChildRow(reinterpret_cast<NMLVCUSTOMDRAW*>(header));
      return true;
    default:
      return false;
  }
}

// Protected rows in grey; the "仅限此路径" box drawn over its cell after the row, ticked
// when the child is limited and greyed while the row is not ticked.
LRESULT ProcessEditorWindow::DrawChildRow(NMLVCUSTOMDRAW* draw) {
  // Prepaint asks for per-item notifications, item prepaint greys protected rows and asks for
  // post-paint, and post-paint draws the limit box.
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
      const auto row = static_cast<std::size_t>(draw->nmcd.dwItemSpec);
      if (row < m_rows.size() && !m_rows[row].protectedTip.empty()) draw->clrText = GetSysColor(COLOR_GRAYTEXT);
      // CDRF_NEWFONT is what makes the changed clrText take effect.
      return CDRF_NEWFONT | CDRF_NOTIFYPOSTPAINT;
    }
    case CDDS_ITEMPOSTPAINT: {
      const auto row = static_cast<std::size_t>(draw->nmcd.dwItemSpec);
      if (row >= m_rows.size()) return CDRF_DODEFAULT;
      RECT cell{};
      // LVM_GETSUBITEMRECT takes the sub-item index in top and the kind of rectangle in left.
      cell.top = kLimitColumn;
      cell.left = LVIR_BOUNDS;
      if (!SendMessageW(m_children, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell))) return CDRF_DODEFAULT;
      // The scaled box is capped at the cell's height less 2, so it stays inside short rows.
      const int size = std::min<int>(ScaleForDpi(kLimitBoxSize, m_dpi), cell.bottom - cell.top - 2);
      RECT box{};
      // The box is centred: in an 80-pixel cell, a 13-pixel box starts (80 − 13) / 2 = 33 pixels
      // in.
      box.left = cell.left + (cell.right - cell.left - size) / 2;
      box.top = cell.top + (cell.bottom - cell.top - size) / 2;
      box.right = box.left + size;
      box.bottom = box.top + size;
      UINT state = DFCS_BUTTONCHECK | DFCS_FLAT;
      if (m_rows[row].limited) state |= DFCS_CHECKED;
      if (!m_rows[row].picked) state |= DFCS_INACTIVE;
      DrawFrameControl(draw->nmcd.hdc, &box, DFC_BUTTON, state);
      return CDRF_DODEFAULT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

void ProcessEditorWindow::OnClosing() { m_events.OnClosing(); }

void ProcessEditorWindow::SetField(ProcessField field, const std::string& text) {
  // The enum value is the field's index into kFields, which is listed in ProcessField order.
  SetFieldText(static_cast<int>(field), text);
}

std::string ProcessEditorWindow::Field(ProcessField field) const { return FieldText(static_cast<int>(field)); }

void ProcessEditorWindow::SetExecutableIcon(const std::vector<std::uint8_t>& picture) { ShowExecutableIcon(picture); }

void ProcessEditorWindow::BeginCapture() { StartCapture(); }

void ProcessEditorWindow::EndCapture() { StopCapture(); }

void Win32EditorWindows::RunProcessEditor(ProcessEditorEvents& events) {
  // The window lives in this stack frame, so it exists only while RunModal runs.
  ProcessEditorWindow window(m_owner, m_processTexts, events);
  window.RunModal(m_processTexts.caption);
}

}  // namespace vantrel::win32
