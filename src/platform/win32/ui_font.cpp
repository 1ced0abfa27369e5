/*
 * Builds the UI font from the system message font. It swaps in the first installed face from a
 * fixed list and sets a 9-point height for the given DPI.
 */
#include "platform/win32/ui_font.h"

#include <cwchar>

namespace vantrel::win32 {

namespace {

int CALLBACK NoteFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  // Returning 0 stops the enumeration at the first match, since one hit answers the question.
  return 0;
}

bool FontFamilyExists(const wchar_t* face) {
  LOGFONTW query{};
  query.lfCharSet = DEFAULT_CHARSET;
  // Copying at most LF_FACESIZE - 1 characters leaves the zeroed last slot as the terminator.
  wcsncpy(query.lfFaceName, face, LF_FACESIZE - 1);
  bool found = false;
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &query, NoteFamily, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

}  // namespace

UniqueFont CreateUiFont(int dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  LOGFONTW font = metrics.lfMessageFont;
  for (const wchar_t* face : {L"Microsoft YaHei UI", L"Microsoft YaHei", L"WenQuanYi Micro Hei", L"SimSun"}) {
    if (FontFamilyExists(face)) {
      wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
      // DEFAULT_CHARSET replaces the message font's character set, so it does not bind the new
      // face.
      font.lfCharSet = DEFAULT_CHARSET;
      break;
    }
  }
  // Points to pixels: 9 × dpi / 72, negative to ask for character height. At 96 DPI this is 9 × 96
  // / 72 = 12, so -12.
  font.lfHeight = -MulDiv(9, dpi, 72);
  font.lfWidth = 0;
  font.lfQuality = CLEARTYPE_QUALITY;
  return UniqueFont(CreateFontIndirectW(&font));
}

}  // namespace vantrel::win32
