#pragma once
// The main window's model: every piece of process-wide state the commands share.
#include <set>
#include <string>

#include "platform/table_model.h"
#include "popup/force_close.h"
#include "popup/instant_trigger.h"
#include "popup/popup_match.h"
#include "process/residual_pass.h"
#include "storage/rule_database.h"
#include "storage/rule_lists.h"

namespace vantrel {

struct AppSettings {
  std::string 托盘事件, 弹窗拦截, 进程终结, 强力拦截, 强制关闭;
};

struct MainModel {
  std::string storageRoot;
  AppSettings settings;
  std::string popupMonitorState;    // "拦截中" or "未开启"
  std::string processMonitorState;  // "监控中" or "未监控"
  std::string interceptionCount;
  std::string closeCount;
  bool popupPassRunning = false;   // a pass is under way
  InstantTriggerState instant;
  ForceCloseState forceClose;      // windows sent WM_CLOSE, waiting for their deadline
  std::string lastShellProcessId;  // the shell whose tray holds our icon; "" before the first look
  // Protected or ignored children already logged, by rule record and name: a rule naming
  // explorer.exe is told once, not at every pass.
  std::set<std::string> ruleNoticesLogged;
  std::string lastSweptShellProcessId;  // the shell whose notification area was last swept

  TableModel 弹窗拦截列表 = MakePopupRuleTable();
  PopupRuleIndex popupRuleIndex;  // 弹窗拦截列表 by what each rule looks for
  TableModel 进程列表 = MakeProcessRuleTable();
  TableModel 程序终结列表 = MakeResidualTable();
  ImagePathCache processImagePaths;  // of the running children, from pass to pass
  ResidualPassMemo residualPassMemo;  // what 程序终结列表 was last built from

  RuleDatabase 数据库连接1;
};

}  // namespace vantrel
