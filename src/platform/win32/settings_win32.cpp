/*
 * Windows backing for the settings ports. It stores values in a profile file under one section,
 * records the settings folder in the registry, and keeps the Run-key entry that starts the program
 * at sign-in, either per user or per machine. Each function opens what it needs, closes it through
 * a handle wrapper before returning, and reports failure as false or an empty optional.
 */
#include <windows.h>

#include "platform/win32/desktop_ports.h"
#include "platform/win32/text_encoding.h"
#include "platform/win32/unique_handle.h"

namespace vantrel::win32 {

namespace {

// Every key is read from and written to this one section.
constexpr wchar_t kSection[] = L"kqx";
// A string value under this key is started at sign-in: under HKEY_CURRENT_USER for one user, under
// HKEY_LOCAL_MACHINE for every user.
constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunValue[] = L"Vantrel";

// The profile functions keep a file that starts with a UTF-16LE byte-order mark in Unicode,
// so the Chinese keys survive on a system whose code page has no Chinese; an existing file
// (an earlier version's, in GBK) is left in its own encoding.
void CreateUnicodeFileIfMissing(const std::wstring& path) {
  // CREATE_NEW fails when the file already exists, so only a new file is created here and gets the
  // mark.
  const UniqueFileHandle file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  const unsigned char bom[] = {0xFF, 0xFE};
  DWORD written = 0;
  // A failed write is not reported; Write goes on to the profile call either way.
  WriteFile(file.Get(), bom, sizeof bom, &written, nullptr);
}

}  // namespace

std::optional<std::string> Win32SettingsFile::Read(const std::string& path, const std::string& key) const {
  // A sentinel default tells a missing key from an empty value.
  constexpr wchar_t kMissing[] = L"\x01missing\x01";
  // The value is read into 256 units, so at most 255 characters come back.
  wchar_t value[256] = {};
  GetPrivateProfileStringW(kSection, Widen(key).c_str(), kMissing, value, 256, Widen(path).c_str());
  // The sentinel is the default GetPrivateProfileStringW copies only when the key is absent, so
  // finding it here means the key is missing.
  if (std::wstring_view(value) == kMissing) return std::nullopt;
  return Narrow(value);
}

bool Win32SettingsFile::Write(const std::string& path, const std::string& key, const std::string& value) {
  const std::wstring file = Widen(path);
  // Must come before the profile write, so that a new file already starts with the mark.
  CreateUnicodeFileIfMissing(file);
  return WritePrivateProfileStringW(kSection, Widen(key).c_str(), Widen(value).c_str(), file.c_str()) != FALSE;
}

// Read by the uninstaller (packaging/vantrel.nsi), which names the same key and value.
bool Win32SettingsFile::RecordFolder(const std::string& folder) {
  HKEY raw = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\KQX\\Vantrel", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &raw,
                      nullptr) != ERROR_SUCCESS)
    return false;
  const UniqueRegistryKey key(raw);
  const std::wstring text = Widen(folder);
  // The byte count includes the terminating null: a 10-character folder gives (10 + 1) x 2 = 22
  // bytes.
  return RegSetValueExW(key.Get(), L"ConfigFolder", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

namespace {

// kMachine maps to HKEY_LOCAL_MACHINE, and any other value maps to the current user's hive.
HKEY RootOf(RunKey key) { return key == RunKey::kMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

}  // namespace

// Returns false both when the key cannot be opened and when the value is absent. Only the value's
// existence is queried, not its data.
bool Win32AutostartRegistry::ValueExists(RunKey runKey) const {
  HKEY raw = nullptr;
  if (RegOpenKeyExW(RootOf(runKey), kRunKey, 0, KEY_READ, &raw) != ERROR_SUCCESS) return false;
  const UniqueRegistryKey key(raw);
  return RegQueryValueExW(key.Get(), kRunValue, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// Returns nullopt when the key or the value is missing or a query fails. Returns an empty string
// when the value exists but is not a string type.
std::optional<std::string> Win32AutostartRegistry::ReadValue(RunKey runKey) const {
  HKEY raw = nullptr;
  if (RegOpenKeyExW(RootOf(runKey), kRunKey, 0, KEY_READ, &raw) != ERROR_SUCCESS) return std::nullopt;
  const UniqueRegistryKey key(raw);
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key.Get(), kRunValue, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return std::string();
  // One unit is added to the reported size because a stored string need not end in a null; for
  // example, 20 bytes give 10 + 1 = 11 units.
  std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
  // The second query is given the whole buffer in bytes, 22 in that example.
  size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
  if (RegQueryValueExW(key.Get(), kRunValue, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  // Cut at the first null, which drops the extra unit and any stored terminator.
  data.resize(wcsnlen(data.c_str(), data.size()));
  return Narrow(data);
}

bool Win32AutostartRegistry::WriteValue(RunKey runKey, const std::string& data) {
  HKEY raw = nullptr;
  // Opens the Run key for writing or, failing that, creates it. Under HKEY_LOCAL_MACHINE either
  // step needs an elevated process.
  if (RegOpenKeyExW(RootOf(runKey), kRunKey, 0, KEY_WRITE, &raw) != ERROR_SUCCESS &&
      RegCreateKeyW(RootOf(runKey), kRunKey, &raw) != ERROR_SUCCESS)
    return false;
  const UniqueRegistryKey key(raw);
  const std::wstring text = Widen(data);
  return RegSetValueExW(key.Get(), kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// Returns false when the key cannot be opened for writing or the value is not there.
bool Win32AutostartRegistry::DeleteValue(RunKey runKey) {
  HKEY raw = nullptr;
  if (RegOpenKeyExW(RootOf(runKey), kRunKey, 0, KEY_WRITE, &raw) != ERROR_SUCCESS) return false;
  const UniqueRegistryKey key(raw);
  return RegDeleteValueW(key.Get(), kRunValue) == ERROR_SUCCESS;
}

}  // namespace vantrel::win32
