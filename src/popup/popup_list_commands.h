#pragma once
// The commands of 弹窗拦截列表: its right-click menu, its double-click, and the tray's
// add item.
#include <string>

namespace vantrel {

class App;

void ShowPopupListMenu(App& app);
void OnPopupListDoubleClick(App& app);

void OpenPopupRuleEditor(App& app, const std::string& mode);
void AddPopupRuleFromTray(App& app);
void DeletePopupRule(App& app);
void ClearPopupRules(App& app);
void LocatePopupSource(App& app);

}  // namespace vantrel
