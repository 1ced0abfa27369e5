// popup_pass_wine [--check] [windows]: the pop-up pass's look-ups over the real desktop,
// run under Wine (or Windows).
//
// Without --check it times, at 100, 1,000 and 10,000 rules that match nothing, a pass that
// looks every rule up on its own (FindWindowExW per rule) against one walk of the desktop
// answering every rule from the index, with `windows` top-level windows on the desktop
// (default 30; its own windows make up the count).
//
// With --check it shows windows whose classes and titles differ in letter case in many
// scripts and compares, for every pair of class and title a rule may hold, the window the
// index finds with the one FindWindowExW finds; any difference is printed and the exit
// code is 1.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/win32/desktop_ports.h"
#include "platform/win32/text_encoding.h"
#include "popup/popup_match.h"
#include "storage/rule_list.h"
#include "storage/rule_values.h"

namespace {

using namespace vantrel;

LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  return DefWindowProcW(hwnd, message, w, l);
}

HWND Show(const std::wstring& className, const std::wstring& title) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = Procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = className.c_str();
  RegisterClassW(&wc);  // may exist already: class names ignore letter case
  return CreateWindowExW(WS_EX_TOOLWINDOW, className.c_str(), title.c_str(), WS_POPUP, 0, 0, 40, 30, nullptr,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

int Check() {
  // Titles: pairs that differ in letter case, letters whose case mapping is not one to one
  // (Kelvin sign, long s, dotless and dotted i, final sigma, title-case digraph), letters
  // outside the BMP, an untitled window and one literally titled 未知窗口.
  const std::vector<std::wstring> titles = {
      L"Ad Window", L"ad window", L"\u00c4RGER \u041f\u0440\u0438\u0432\u0435\u0442", L"\uff21\uff44",
      L"stra\u00dfe", L"STRASSE", L"\u03a3\u038a\u03a3\u03a5\u03a6\u039f\u03a3", L"\u03c3\u03af\u03c3\u03c5\u03c6\u03bf\u03c2",
      L"\u212a", L"k", L"\u017f", L"S", L"\u0131", L"I", L"\u0130", L"i", L"\u01c5", L"\u01c6",
      L"\u216b", L"\u24b6", L"\U00010400", L"\U00010428", L"", L"\u672a\u77e5\u7a97\u53e3", L"\u5e7f\u544a \U0001F389"};
  const std::vector<std::wstring> classes = {L"VMatchPlain", L"VMatch\u00c4rger", L"VMatch\u212aelvin", L"VMATCHSIGMA\u03a3",
                                             L"#32770"};
  std::vector<HWND> shown;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    const std::wstring& className = classes[i % (classes.size() - 1)];
    shown.push_back(Show(className, titles[i]));
    if (shown.back() == nullptr) {
      std::printf("could not create window %zu\n", i);
      return 1;
    }
  }
  Pump();

  // Queries: every title and class as shown, upper-cased and lower-cased by the system,
  // plus 未知窗口 and cells that match nothing; an empty cell matches anything.
  std::vector<std::string> titleCells = {"", "未知窗口", "nothing like it"};
  std::vector<std::string> classCells = {"", "VMatchMissing"};
  const auto variants = [](const std::wstring& text, std::vector<std::string>& cells) {
    std::wstring upper = text, lower = text;
    if (!upper.empty()) CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    if (!lower.empty()) CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
    for (const std::wstring& v : {text, upper, lower})
      if (!v.empty() && std::find(cells.begin(), cells.end(), win32::Narrow(v)) == cells.end())
        cells.push_back(win32::Narrow(v));
  };
  for (const std::wstring& t : titles) variants(t, titleCells);
  for (const std::wstring& c : classes) variants(c, classCells);

  std::vector<PopupRule> all;
  for (const std::string& t : titleCells)
    for (const std::string& c : classCells) all.push_back(PopupRuleFromValues({t, c, "0 x 0", "关闭", ""}));
  PopupRules rules;
  rules.Replace(std::move(all));

  win32::Win32Windows windows;
  PopupRuleIndex index;
  index.Update(rules, windows);
  std::vector<WindowHandle> indexed(rules.Size(), 0);
  for (const RuleWindow& found : index.Match(windows.TopWindowNames(), windows)) indexed[found.row] = found.window;
  int differences = 0, found = 0;
  for (std::size_t row = 0; row < rules.Size(); ++row) {
    const WindowHandle reference = FindRuleWindow(windows, LookupOf(rules[row]));
    found += reference != 0;
    if (reference != indexed[row]) {
      ++differences;
      std::printf("DIFFERENT title \"%s\" class \"%s\": FindWindowExW %llx, index %llx\n",
                  ValuesOf(rules[row])[0].c_str(), ValuesOf(rules[row])[1].c_str(),
                  static_cast<unsigned long long>(reference), static_cast<unsigned long long>(indexed[row]));
    }
  }
  std::printf("rules compared %zu, finding a window %d, different %d\n", rules.Size(), found, differences);
  for (HWND hwnd : shown) DestroyWindow(hwnd);
  return differences == 0 && found > 0 ? 0 : 1;
}

PopupRules Rules(int count) {
  std::vector<PopupRule> all;
  // A third by class and title, a third by class, a third by title: none matches.
  for (int i = 0; i < count; ++i) {
    const std::string title = "bench ad " + std::to_string(i), className = "VBenchAd" + std::to_string(i);
    all.push_back(PopupRuleFromValues({i % 3 == 2 ? "" : title, i % 3 == 1 ? "" : className, "0 x 0", "关闭", ""}));
  }
  PopupRules rules;
  rules.Replace(std::move(all));
  return rules;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int Bench(int wanted) {
  win32::Win32Windows windows;
  std::vector<HWND> shown;
  for (int i = 0; static_cast<int>(windows.TopWindowNames().size()) < wanted && i < wanted; ++i)
    shown.push_back(Show(L"VBenchDesk" + std::to_wstring(i % 5), L"desktop window " + std::to_wstring(i)));
  Pump();
  std::printf("top-level windows on the desktop: %zu\n", windows.TopWindowNames().size());
  double perRule100 = 0, indexed100 = 0;
  for (const int count : {100, 1000, 10000}) {
    const PopupRules rules = Rules(count);
    const int repetitions = count >= 10000 ? 3 : count >= 1000 ? 7 : 31;
    std::vector<double> perRule, indexed;
    for (int r = -1; r < repetitions; ++r) {  // the first round warms up, uncounted
      auto start = std::chrono::steady_clock::now();
      std::size_t hits = 0;
      for (const PopupRule& rule : rules.All()) hits += FindRuleWindow(windows, LookupOf(rule)) != 0;
      if (r >= 0)
        perRule.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      if (hits) std::printf("(a rule matched: scenario broken)\n");
    }
    PopupRuleIndex index;
    auto start = std::chrono::steady_clock::now();
    index.Update(rules, windows);
    const double build = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    for (int r = -1; r < repetitions * 3; ++r) {
      start = std::chrono::steady_clock::now();
      index.Update(rules, windows);  // as every pass does: nothing to read again
      const std::size_t hits = index.Match(windows.TopWindowNames(), windows).size();
      if (r >= 0)
        indexed.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      if (hits) std::printf("(a rule matched: scenario broken)\n");
    }
    const double a = Median(perRule), b = Median(indexed);
    if (count == 100) perRule100 = a, indexed100 = b;
    std::printf("%6d rules  look-up per rule %9.3f ms/pass (x%.1f of 100 rules)   one walk + index %7.3f ms/pass "
                "(x%.2f of 100 rules; goal at 10,000: at most x2)   index built once %7.2f ms\n",
                count, a, a / perRule100, b, b / indexed100, build);
    std::fflush(stdout);
  }
  for (HWND hwnd : shown) DestroyWindow(hwnd);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 2 && std::wcscmp(argv[1], L"--check") == 0) return Check();
  return Bench(argc >= 2 ? std::max(1, _wtoi(argv[1])) : 30);
}
