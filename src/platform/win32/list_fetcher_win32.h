#pragma once
// Rule lists fetched with WinHTTP, each on a worker thread of its own: the window's thread
// never waits for the network. Answers come back as a message to a message-only window,
// so the receiver is called on the thread that made the fetcher.
#include <windows.h>

#include <memory>

#include "platform/list_fetcher.h"
#include "platform/win32/window_base.h"

namespace vantrel::win32 {

class WinHttpListFetcher final : public ListFetcher, private WindowBase {
 public:
  WinHttpListFetcher();
  // Where answers go from now on; none are delivered before.
  void SetReceiver(FetchReceiver& receiver) { m_receiver = &receiver; }
  // Fetches still running finish on their own; their answers are dropped.
  ~WinHttpListFetcher() override;

  void StartFetch(const FetchRequest& request) override;

  // Blocking, on the calling thread: the worker's whole job, exposed for the tools.
  static FetchAnswer Fetch(const FetchRequest& request);

  struct Mailbox;

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  FetchReceiver* m_receiver = nullptr;
  std::shared_ptr<Mailbox> m_mailbox;
};

}  // namespace vantrel::win32
