#pragma once
// Control identifiers of the windows; the layout table names them and the end-to-end
// probe finds controls by them.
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
  kIdHoldBackBox = 1307,        // 预先拦截_选择框
  kIdButton1 = 1401,            // 按钮1
  kIdButton2 = 1402,            // 按钮2
  kIdHelpText = 1403,           // 编辑框1
  kIdHistoryText = 1404,        // 更新日志

  // The pop-up rule editor: eight fields in the editor's field order, then its pictures.
  kIdPopupEditorField = 2001,           // 弹窗窗口句柄 … 关闭隐藏 (2001-2008)
  kIdPopupEditorSwitch = 2101,          // 鼠标捕获图片, 祖句柄图片, 关闭窗口_图片, 隐藏窗口_图片
  kIdPopupEditorExecutableIcon = 2110,  // 弹窗拦截图标
  kIdPopupEditorSizeButton = 2111,      // 图片框2
  kIdPopupEditorTestButton = 2112,      // 关闭 (the beetle)
  kIdPopupEditorCaptureIcon = 2113,     // 图标
  kIdPopupEditorStatus = 2120,          // 状态条1
  kIdPopupEditorMatchChoice = 2121,     // the kind of match (a drop-down list)
  kIdPopupEditorSourceOnly = 2122,      // only the source program's windows (a check box)
  kIdPopupEditorMatchCount = 2123,      // "当前匹配 N 个窗口"; its tip names the programs
  kIdPopupEditorSizeOnly = 2124,        // "仅限此大小" beside the size (a check box)

  // The process rule editor: five fields in the editor's field order, then its pictures.
  kIdProcessEditorField = 2201,           // 进程窗口句柄 … 进程规则文本 (2201-2205)
  kIdProcessEditorExecutableIcon = 2210,  // 残留进程图标
  kIdProcessEditorCaptureIcon = 2211,     // 进程图标
  kIdProcessEditorChildren = 2212,        // the main program's process tree (a list with check boxes)
  kIdProcessEditorRefresh = 2213,         // "刷新": the tree read again
};
