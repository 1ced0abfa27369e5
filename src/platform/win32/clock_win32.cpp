/*
 * Answers the clock from the system: local date and time, the locale's hour format, and
 * milliseconds since startup.
 */
#include <windows.h>

#include "platform/win32/system_ports.h"

namespace vantrel::win32 {

LocalTime Win32Clock::Now() const {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

bool Win32Clock::Uses24HourClock() const {
  wchar_t value[5] = {};
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ITIME, value, 4);
  // LOCALE_ITIME reads "1" for a 24-hour clock and "0" for a 12-hour one.
  return value[0] == L'1' && value[1] == L'\0';
}

std::uint64_t Win32Clock::TickCount() const { return GetTickCount64(); }

}  // namespace vantrel::win32
