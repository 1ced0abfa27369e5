#pragma once
// The two rule kinds as stored; every field is text, as the list views hold it.
#include <string>

namespace vantrel {

struct PopupRule {
  std::string title;       // 窗口标题
  std::string className;   // 窗口类名
  std::string sizeText;    // 窗口大小, "W x H"; "0 x 0" for any size
  std::string action;      // 拦截方式, "关闭" or "隐藏"
  std::string sourcePath;  // 弹窗来源
};

struct ProcessRule {
  std::string title;        // 主程序名
  std::string processName;  // 进程名称
  std::string ruleText;     // 规则文本
  std::string path;         // 文件路径
};

}  // namespace vantrel
