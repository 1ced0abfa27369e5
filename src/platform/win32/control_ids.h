#pragma once
// Control identifiers of the main window; the end-to-end probe finds controls by them.
enum ControlId : int {
  kIdTab = 1001,
  kIdStatusBar = 1002,          // 状态条1
  kIdPopupList = 1101,          // 弹窗拦截列表
  kIdProcessList = 1102,        // 进程列表
  kIdResidualList = 1103,       // 程序终结列表
  kIdActivityLog = 1201,        // 监控记录
  kIdAutostartBox = 1301,       // 是否自启
  kIdTrayBox = 1302,            // 是否到托盘
  kIdPopupBox = 1303,           // 弹窗拦截_选择框
  kIdProcessBox = 1304,         // 进程终结_选择框
  kIdForceCloseBox = 1305,      // 强制关闭_选择框
  kIdStrongBox = 1306,          // 强力拦截_选择框
  kIdButton1 = 1401,            // 按钮1
  kIdButton2 = 1402,            // 按钮2
  kIdHelpText = 1403,           // 编辑框1
  kIdHistoryText = 1404,        // 更新日志
};
