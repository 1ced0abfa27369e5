#pragma once
// The five settings flags in the settings file, the autostart value, and the check boxes
// of "设置中心" that write them the moment they are clicked.
#include <string>

#include "platform/main_view.h"

namespace vantrel {

class App;

inline constexpr const char* kOn = "真";
inline constexpr const char* kOff = "假";

// Every text but "假" counts as on, so a missing file, key or value means on.
inline bool IsOn(const std::string& flag) { return flag != kOff; }

// The Run value's data: the executable's full path in quotes, the switch right after it.
std::string AutostartData(const std::string& executablePath);

// Start-up: the autostart box from the registry, the five flags read and applied in order.
void LoadAndApplySettings(App& app);

void OnSettingsBoxClicked(App& app, CheckBoxId box);

// Strong interception asks for an elevated copy of the program and ends this one, but only
// when the shell accepted: a user who cannot elevate (the prompt answered No, no
// administrator) would otherwise lose the program at every start, for as long as the
// setting stays on. Refused, the program runs on without elevation and says so once, in a
// message and in the log. True when this process is to end.
bool RelaunchElevatedOrGoOn(App& app);

}  // namespace vantrel
