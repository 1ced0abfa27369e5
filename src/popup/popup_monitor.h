#pragma once
// The periodic pass that enforces the pop-up rules, and the commands that switch it.
#include <string>

#include "platform/window_ports.h"

namespace vantrel {

class App;

void StartInterception(App& app);
void StopInterception(App& app);
void PauseInterception(App& app);
void ResumeInterception(App& app);

// One tick of 弹窗拦截监控: every rule of 弹窗拦截列表 looked up, measured and acted on.
void RunInterceptionPass(App& app);

// "W x H" of the window's outer rectangle.
std::string WindowSizeText(const WindowRect& rect);

}  // namespace vantrel
