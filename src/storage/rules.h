#pragma once
// The two rule kinds as stored; every field is text, as the list views hold it.
#include <string>
#include <string_view>

namespace vantrel {

struct PopupRule {
  std::string title;       // 窗口标题
  std::string className;   // 窗口类名
  std::string sizeText;    // 窗口大小, "W x H"; "0 x 0" for any size
  std::string action;      // 拦截方式, "关闭" or "隐藏"
  std::string sourcePath;  // 弹窗来源
};

// The title a rule stores for a window that has none.
inline constexpr const char* kUntitledWindowTitle = "未知窗口";

// Whether a pop-up rule names what it acts on: a class, or the title of a window that has
// one. A rule with neither would take whatever window comes first, the taskbar and the
// desktop included, so no way in (editor, database, rule file) lets one act.
inline bool PopupRuleNamesTarget(std::string_view title, std::string_view className) {
  return !className.empty() || (!title.empty() && title != kUntitledWindowTitle);
}

struct ProcessRule {
  std::string title;        // 主程序名
  std::string processName;  // 进程名称
  std::string ruleText;     // 规则文本
  std::string path;         // 文件路径
};

}  // namespace vantrel
