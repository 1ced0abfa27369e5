#pragma once
// Message boxes: caption "信息：", no owner, modal for the whole task.
#include <string>

namespace vantrel {

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual void ShowMessage(const std::string& text) = 0;
  // Yes/No question; true only for Yes.
  virtual bool Ask(const std::string& text) = 0;
  // The default beep that announces a failed statement.
  virtual void Beep() = 0;
};

}  // namespace vantrel
