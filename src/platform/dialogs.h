#pragma once
// Message boxes: caption "信息：", no owner, modal for the whole task. The icon tells the
// kind at a glance: information, a warning for a failure, a question for Yes/No.
#include <string>

namespace vantrel {

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual void ShowMessage(const std::string& text) = 0;
  // Something failed: the fixed text on the first line, the cause (if known) after it.
  virtual void ShowWarning(const std::string& text) = 0;
  // Yes/No question; true only for Yes.
  virtual bool Ask(const std::string& text) = 0;
  // The default beep that announces a failed statement.
  virtual void Beep() = 0;
};

}  // namespace vantrel
