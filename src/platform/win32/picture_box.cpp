#include "platform/win32/picture_box.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/bmp_image.h"
#include "platform/protected_windows.h"
#include "platform/win32/text_encoding.h"
#include "platform/win32/dpi.h"

namespace vantrel::win32 {
namespace {

constexpr wchar_t kClassName[] = L"VantrelPictureBox";
static_assert(SameAscii(kClassName, kPictureBoxClass), "the class the logic knows as ours");

// The sizes every icon of ours is drawn at (scripts/make_images.sh).
constexpr std::array<int, 5> kDrawnIconSizes{16, 20, 24, 32, 48};


// The largest drawn size not above the wanted one; below the smallest, the wanted one
// itself (scaled down by the system, still better than overflowing the box).
int CrispIconSize(int wanted) {
  int best = 0;
  for (int size : kDrawnIconSizes)
    if (size <= wanted) best = size;
  return best != 0 ? best : std::max(wanted, 1);
}

}  // namespace

bool PictureBox::Create(HWND parent, int id, Events events) {
  // No CS_DBLCLKS: a quick second click on a switch must arrive as a second press.
  static const bool registered = Register({.name = kClassName, .style = CS_HREDRAW | CS_VREDRAW});
  if (!registered || m_hwnd != nullptr) return false;
  m_events = std::move(events);
  return CreateBound(0, kClassName, "", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent, id) != nullptr;
}

void PictureBox::ShowBmp(const std::vector<std::uint8_t>& bmpFileBytes) {
  // The capture timer sets the same picture ten times a second; repaint only on a change.
  if (m_content == Content::Bmp && m_bmp == bmpFileBytes) return;
  m_bmp = bmpFileBytes;
  m_content = ReadBmp32Layout(m_bmp) ? Content::Bmp : Content::Nothing;
  Redraw();
}

void PictureBox::ShowIcon(int resourceId, int baseSize) {
  if (m_content == Content::Icon && m_iconId == resourceId && m_iconBaseSize == baseSize) return;
  m_content = Content::Icon;
  m_iconId = resourceId;
  m_iconBaseSize = baseSize;
  Redraw();
}

void PictureBox::ShowNothing() {
  if (m_content == Content::Nothing) return;
  m_content = Content::Nothing;
  Redraw();
}

void PictureBox::SetCursor(HCURSOR cursor) {
  m_cursor = cursor;
  if (m_hwnd == nullptr) return;
  // WM_SETCURSOR does not come while the box holds the capture or the mouse rests on it,
  // so a change must show at once in both cases.
  POINT at{};
  if (GetCapture() == m_hwnd || (GetCursorPos(&at) && WindowFromPoint(at) == m_hwnd))
    ::SetCursor(cursor != nullptr ? cursor : LoadCursorW(nullptr, IDC_ARROW));
}

void PictureBox::Redraw() {
  // Erasing is left to WM_PAINT, which draws the whole box off screen first: no flicker.
  if (m_hwnd != nullptr) InvalidateRect(m_hwnd, nullptr, FALSE);
}

void PictureBox::EndPress() {
  if (!m_pressed) return;
  // Cleared before the event: its handler usually calls ReleaseCapture, which sends
  // WM_CAPTURECHANGED back here, and that must not end the press a second time.
  m_pressed = false;
  if (m_events.onLeftRelease) m_events.onLeftRelease();
}

LRESULT PictureBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      m_pressed = true;
      if (m_events.onLeftPress) m_events.onLeftPress();
      return 0;
    case WM_LBUTTONUP:
      EndPress();
      return 0;
    case WM_CAPTURECHANGED:
      // Lost the mouse before the release (a window switch, another SetCapture).
      if (reinterpret_cast<HWND>(lParam) != m_hwnd) EndPress();
      return 0;
    case WM_RBUTTONDOWN:
      if (m_events.onRightPress) m_events.onRightPress();
      return 0;
    case WM_SETCURSOR:
      if (m_cursor != nullptr && LOWORD(lParam) == HTCLIENT) {
        ::SetCursor(m_cursor);
        return TRUE;
      }
      break;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers every pixel
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(m_hwnd, &ps);
      RECT client;
      GetClientRect(m_hwnd, &client);
      Paint(dc, client);
      EndPaint(m_hwnd, &ps);
      return 0;
    }
    case WM_NCDESTROY:
      // Destroyed with its parent: no press outlives the window (WindowBase unbinds it).
      m_pressed = false;
      break;
    default:
      break;
  }
  return Default(message, wParam, lParam);
}

void PictureBox::Paint(HDC dc, const RECT& client) {
  const int w = client.right - client.left;
  const int h = client.bottom - client.top;
  if (w <= 0 || h <= 0) return;
  // Drawn off screen and copied in one blit, so the box never shows its bare background.
  UniqueMemoryDc buffer(CreateCompatibleDC(dc));
  UniqueBitmap surface(CreateCompatibleBitmap(dc, w, h));
  if (!buffer || !surface) return;
  ScopedSelect selected(buffer.Get(), surface.Get());

  // The parent's background, as a static control would ask for it.
  auto brush = reinterpret_cast<HBRUSH>(
      SendMessageW(GetParent(m_hwnd), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(buffer.Get()),
                   reinterpret_cast<LPARAM>(m_hwnd)));
  FillRect(buffer.Get(), &client, brush != nullptr ? brush : GetSysColorBrush(COLOR_BTNFACE));

  if (m_content == Content::Bmp) PaintBmp(buffer.Get(), client);
  if (m_content == Content::Icon) PaintIcon(buffer.Get(), client);
  BitBlt(dc, 0, 0, w, h, buffer.Get(), 0, 0, SRCCOPY);
}

void PictureBox::PaintBmp(HDC dc, const RECT& client) const {
  const auto layout = ReadBmp32Layout(m_bmp);
  if (!layout) return;
  const int w = client.right - client.left;
  const int h = client.bottom - client.top;
  const int srcW = layout->width;
  const int srcH = layout->height < 0 ? -layout->height : layout->height;
  // Whole multiples stay sharp with nearest pixels; a picture larger than the box shrinks
  // with HALFTONE, which averages instead of dropping rows.
  int scale = std::min(w / srcW, h / srcH);
  int dstW = srcW * scale, dstH = srcH * scale;
  int mode = COLORONCOLOR;
  if (scale == 0) {
    const double fit = std::min(static_cast<double>(w) / srcW, static_cast<double>(h) / srcH);
    dstW = std::max(1, static_cast<int>(srcW * fit + 0.5));
    dstH = std::max(1, static_cast<int>(srcH * fit + 0.5));
    mode = HALFTONE;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = srcW;
  info.bmiHeader.biHeight = layout->height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const int oldMode = SetStretchBltMode(dc, mode);
  if (mode == HALFTONE) SetBrushOrgEx(dc, 0, 0, nullptr);  // HALFTONE needs it reset
  StretchDIBits(dc, (w - dstW) / 2, (h - dstH) / 2, dstW, dstH, 0, 0, srcW, srcH,
                m_bmp.data() + layout->pixelOffset, &info, DIB_RGB_COLORS, SRCCOPY);
  SetStretchBltMode(dc, oldMode);
}

void PictureBox::PaintIcon(HDC dc, const RECT& client) {
  const int w = client.right - client.left;
  const int h = client.bottom - client.top;
  const int wanted = std::min({MulDiv(m_iconBaseSize, DpiOf(m_hwnd), 96), w, h});
  const int size = CrispIconSize(wanted);
  if (m_iconId != m_loadedIconId || size != m_loadedIconSize || !m_icon) {
    m_icon.Reset(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_iconId), IMAGE_ICON,
                                               size, size, LR_DEFAULTCOLOR)));
    m_loadedIconId = m_iconId;
    m_loadedIconSize = size;
  }
  if (m_icon) DrawIconEx(dc, (w - size) / 2, (h - size) / 2, m_icon.Get(), size, size, 0, nullptr, DI_NORMAL);
}

UniqueCursor LoadOwnCursor(int resourceId) {
  return UniqueCursor(static_cast<HCURSOR>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE)));
}

}  // namespace vantrel::win32
