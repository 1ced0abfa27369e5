// libFuzzer target: any texts (or none) under the five settings keys and in the
// autostart value. Start-up applies them by the reading rule: a box is ticked and its
// monitor runs exactly when the text read is not "假"; a missing file or key reads as on.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "app/app.h"
#include "app/settings.h"
#include "app/texts.h"
#include "fakes/fake_desktop.h"
#include "fakes/feature_rigs.h"
#include "fuzz_check.h"

namespace {

using namespace vantrel;

struct Flag {
  const char* key;
  CheckBoxId box;
  bool AppSettings::*flag;
};

const Flag kFlags[] = {
    {"托盘事件", CheckBoxId::是否到托盘, &AppSettings::托盘事件},
    {"弹窗拦截", CheckBoxId::弹窗拦截_选择框, &AppSettings::弹窗拦截},
    {"进程终结", CheckBoxId::进程终结_选择框, &AppSettings::进程终结},
    {"强力拦截", CheckBoxId::强力拦截_选择框, &AppSettings::强力拦截},
    {"强制关闭", CheckBoxId::强制关闭_选择框, &AppSettings::强制关闭},
};

// The values the reading rule hinges on, so they come up often.
std::string Text(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 4)) {
    case 0: return "假";
    case 1: return "真";
    case 2: return std::string("假") + in.ConsumeRandomLengthString(4);
    default: return in.ConsumeRandomLengthString(300);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  fakes::SettingsRig rig;
  fakes::FakeDesktop& desktop = rig.desktop;
  rig.storageRoot = in.ConsumeBool() ? "D:\\" : "C:\\Users\\u\\AppData\\Local\\";
  const std::string file = rig.storageRoot + text::kSettingsFile;

  const bool fileExists = in.ConsumeBool();
  if (fileExists) desktop.settingsFile.files[file];  // there, possibly without a key
  std::optional<std::string> read[std::size(kFlags)];
  for (std::size_t i = 0; i < std::size(kFlags); ++i) {
    if (fileExists && in.ConsumeBool()) {
      read[i] = Text(in);
      desktop.settingsFile.files[file][kFlags[i].key] = *read[i];
    }
  }
  if (fileExists && in.ConsumeBool()) desktop.settingsFile.files[file]["other"] = in.ConsumeRandomLengthString(64);
  if (in.ConsumeBool()) desktop.autostart.value = in.ConsumeRandomLengthString(64);

  rig.settings.LoadAndApply();

  for (std::size_t i = 0; i < std::size(kFlags); ++i) {
    const std::string text = read[i].value_or("");
    const bool on = text != "假";
    FUZZ_CHECK(IsOn(text) == on);
    FUZZ_CHECK(desktop.view.IsChecked(kFlags[i].box) == on);
    FUZZ_CHECK(rig.settings.Flags().*kFlags[i].flag == on);
  }
  const bool popupsOn = read[1].value_or("") != "假";
  const bool processesOn = read[2].value_or("") != "假";
  // Each monitor is started or stopped through its own command, as the flag says.
  const std::vector<std::string>& calls = rig.switches.calls;
  const auto called = [&](const char* command) { return std::find(calls.begin(), calls.end(), command) != calls.end(); };
  FUZZ_CHECK(called(popupsOn ? "StartInterception" : "StopInterception"));
  FUZZ_CHECK(!called(popupsOn ? "StopInterception" : "StartInterception"));
  FUZZ_CHECK(called(processesOn ? "StartProcessMonitoring" : "StopProcessMonitoring"));
  FUZZ_CHECK(!called(processesOn ? "StopProcessMonitoring" : "StartProcessMonitoring"));
  FUZZ_CHECK(desktop.view.IsChecked(CheckBoxId::是否自启) == desktop.autostart.value.has_value());
  // Reading writes nothing back.
  FUZZ_CHECK(desktop.settingsFile.files.count(file) == (fileExists ? 1u : 0u));
  return 0;
}
