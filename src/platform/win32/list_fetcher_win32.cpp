/*
 * Rule lists are fetched over HTTP without blocking the window's thread. StartFetch hands a copy
 * of the request to a new thread, which runs Fetch: it checks the address, opens a WinHTTP session
 * with timeouts, and loops FetchOnce, checking each redirect target against the address rule
 * before following it. FetchOnce sends one conditional GET and turns the status, headers and
 * size-limited body into a FetchAnswer. The worker posts the answer on the heap through the shared
 * Mailbox to a message-only window, and HandleMessage takes ownership and passes it to the
 * receiver. The destructor clears the Mailbox's window first, so answers that finish later are
 * freed instead of posted.
 */
#include "platform/win32/list_fetcher_win32.h"

#include <winhttp.h>

#include <string>
#include <utility>

#include "platform/list_address.h"
#include "platform/win32/text_encoding.h"

namespace vantrel::win32 {

namespace {

constexpr wchar_t kReceiverClass[] = L"VantrelListFetchReceiver";
constexpr UINT kFetchedMessage = WM_APP + 1;
// Fetch refuses the redirect that arrives when this many have already been followed: five are
// followed, so one fetch makes at most six requests.
constexpr int kMaxRedirects = 5;

struct InternetTraits {
  using Handle = HINTERNET;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { WinHttpCloseHandle(h); }
};
using UniqueInternet = UniqueHandle<InternetTraits>;

FetchAnswer Failure(FetchFailure failure, int status = 0) {
  FetchAnswer answer;
  answer.kind = FetchAnswer::Kind::kFailed;
  answer.failure = failure;
  answer.httpStatus = status;
  return answer;
}

// Reads GetLastError, so it must be called straight after the failing WinHTTP call. Only a timeout
// maps to kTimeout; every other error is kNetwork.
FetchAnswer LastErrorAnswer() {
  const DWORD error = GetLastError();
  return Failure(error == ERROR_WINHTTP_TIMEOUT ? FetchFailure::kTimeout : FetchFailure::kNetwork);
}

// Two calls: the first has no buffer and only learns the size in bytes. A missing header fails
// with some other error and gives "".
std::wstring Header(HINTERNET request, DWORD query) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
  // One wchar more than needed for the terminator. The second call sets size to the bytes without
  // it, so the resize below trims that off.
  std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
  if (!WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                           WINHTTP_NO_HEADER_INDEX))
    return {};
  value.resize(size / sizeof(wchar_t));
  return value;
}

// Where a redirect points, made absolute; "" when it cannot be read.
std::string RedirectTarget(const std::string& from, const std::string& location) {
  if (location.rfind("//", 0) == 0) return {};  // scheme-relative: taken as refused
  if (!location.empty() && location[0] == '/') {
    const std::size_t scheme = from.find("://");
    if (scheme == std::string::npos) return {};
    const std::size_t path = from.find_first_of("/?#", scheme + 3);
    return from.substr(0, path) + location;
  }
  return location;
}

// One request, no redirects followed.
struct Step {
  FetchAnswer answer;
  std::string redirect;  // set for a 3xx with a Location
};

Step FetchOnce(HINTERNET session, const std::string& address, const FetchRequest& request) {
  const std::wstring url = Widen(address);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  // A length of -1 with a null pointer makes WinHttpCrackUrl point into url rather than copy, so
  // url must outlive the copies into host and path below.
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return {Failure(FetchFailure::kNetwork), {}};
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
  // Extra info is the query and fragment, so the query reaches the server.
  path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (path.empty()) path = L"/";

  UniqueInternet connection(WinHttpConnect(session, host.c_str(), parts.nPort, 0));
  if (!connection) return {LastErrorAnswer(), {}};
  const DWORD secure = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
  UniqueInternet handle(WinHttpOpenRequest(connection.Get(), L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                           WINHTTP_DEFAULT_ACCEPT_TYPES, secure));
  if (!handle) return {LastErrorAnswer(), {}};
  // Every redirect is looked at here, against the address rule, before it is followed.
  DWORD disable = WINHTTP_DISABLE_REDIRECTS;
  WinHttpSetOption(handle.Get(), WINHTTP_OPTION_DISABLE_FEATURE, &disable, sizeof disable);

  std::wstring headers;
  if (!request.etag.empty()) headers += L"If-None-Match: " + Widen(request.etag) + L"\r\n";
  if (!request.lastModified.empty()) headers += L"If-Modified-Since: " + Widen(request.lastModified) + L"\r\n";
  // A length of -1 tells WinHTTP the header string is null-terminated.
  if (!WinHttpSendRequest(handle.Get(), headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                          headers.empty() ? 0 : static_cast<DWORD>(-1L), WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !WinHttpReceiveResponse(handle.Get(), nullptr))
    return {LastErrorAnswer(), {}};

  DWORD status = 0;
  DWORD size = sizeof status;
  if (!WinHttpQueryHeaders(handle.Get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
    return {LastErrorAnswer(), {}};
  if (status == 304) {
    FetchAnswer answer;
    answer.kind = FetchAnswer::Kind::kNotModified;
    return {answer, {}};
  }
  // The answer is kBadRedirect with a target. Fetch follows a non-empty target, but an empty one
  // (unreadable or scheme-relative) makes this answer final.
  if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
    const std::string location = Narrow(Header(handle.Get(), WINHTTP_QUERY_LOCATION));
    if (location.empty()) return {Failure(FetchFailure::kHttpStatus, static_cast<int>(status)), {}};
    return {Failure(FetchFailure::kBadRedirect), RedirectTarget(address, location)};
  }
  if (status != 200) return {Failure(FetchFailure::kHttpStatus, static_cast<int>(status)), {}};

  // A length announced beyond the limit is refused before anything is read.
  DWORD length = 0;
  size = sizeof length;
  // Without a Content-Length the query fails, and only the limit in the read loop applies.
  if (WinHttpQueryHeaders(handle.Get(), WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
                          WINHTTP_HEADER_NAME_BY_INDEX, &length, &size, WINHTTP_NO_HEADER_INDEX) &&
      length > kMaxListBytes)
    return {Failure(FetchFailure::kTooLarge), {}};

  FetchAnswer answer;
  answer.kind = FetchAnswer::Kind::kBody;
  for (;;) {
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(handle.Get(), &available)) return {LastErrorAnswer(), {}};
    if (available == 0) break;
    // Checked before growing the buffer, so the body never exceeds kMaxListBytes.
    if (answer.body.size() + available > kMaxListBytes) return {Failure(FetchFailure::kTooLarge), {}};
    const std::size_t at = answer.body.size();
    answer.body.resize(at + available);
    DWORD read = 0;
    if (!WinHttpReadData(handle.Get(), answer.body.data() + at, available, &read)) return {LastErrorAnswer(), {}};
    // Shrinks to what was actually read, which may be less than available.
    answer.body.resize(at + read);
    if (read == 0) break;
  }
  answer.etag = Narrow(Header(handle.Get(), WINHTTP_QUERY_ETAG));
  answer.lastModified = Narrow(Header(handle.Get(), WINHTTP_QUERY_LAST_MODIFIED));
  return {std::move(answer), {}};
}

}  // namespace

// Shared by the fetcher and its workers: the window answers go to, cleared when the
// fetcher goes, so a late worker posts nowhere.
struct WinHttpListFetcher::Mailbox {
  SRWLOCK lock = SRWLOCK_INIT;
  HWND window = nullptr;

  // Allocated outside the lock. A successful post hands ownership to the message, which
  // HandleMessage or the destructor frees; otherwise it is deleted here. Workers take the lock
  // shared, and only the destructor takes it exclusive.
  void Post(std::int64_t subscription, FetchAnswer answer) {
    auto* carried = new std::pair<std::int64_t, FetchAnswer>(subscription, std::move(answer));
    AcquireSRWLockShared(&lock);
    const bool posted = window != nullptr &&
                        PostMessageW(window, kFetchedMessage, 0, reinterpret_cast<LPARAM>(carried)) != FALSE;
    ReleaseSRWLockShared(&lock);
    if (!posted) delete carried;
  }
};

namespace {

struct Job {
  std::shared_ptr<WinHttpListFetcher::Mailbox> mailbox;
  FetchRequest request;
};

// The thread owns the Job. Any exception becomes kNetwork, so each worker posts exactly one
// answer.
DWORD WINAPI FetchThreadMain(void* parameter) {
  std::unique_ptr<Job> job(static_cast<Job*>(parameter));
  FetchAnswer answer;
  try {
    answer = WinHttpListFetcher::Fetch(job->request);
  } catch (...) {
    answer = Failure(FetchFailure::kNetwork);
  }
  job->mailbox->Post(job->request.subscription, std::move(answer));
  return 0;
}

}  // namespace

WinHttpListFetcher::WinHttpListFetcher() : m_mailbox(std::make_shared<Mailbox>()) {
  // If registration or creation fails, m_hwnd stays null and the Mailbox drops every answer.
  if (Register({.name = kReceiverClass})) CreateBound(0, kReceiverClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE);
  m_mailbox->window = m_hwnd;
}

WinHttpListFetcher::~WinHttpListFetcher() {
  // The exclusive lock waits for any Post in progress, so no answer is posted after the window is
  // cleared.
  AcquireSRWLockExclusive(&m_mailbox->lock);
  m_mailbox->window = nullptr;
  ReleaseSRWLockExclusive(&m_mailbox->lock);
  // Answers already posted are freed as the window goes.
  MSG message;
  // Frees answers already queued, whose messages would otherwise be lost with the window.
  while (m_hwnd != nullptr && PeekMessageW(&message, m_hwnd, kFetchedMessage, kFetchedMessage, PM_REMOVE))
    delete reinterpret_cast<std::pair<std::int64_t, FetchAnswer>*>(message.lParam);
}

void WinHttpListFetcher::StartFetch(const FetchRequest& request) {
  // The Job holds the Mailbox through a shared_ptr, so a worker can still post (into nothing)
  // after the fetcher is gone.
  auto job = std::make_unique<Job>(Job{m_mailbox, request});
  HANDLE thread = CreateThread(nullptr, 0, FetchThreadMain, job.get(), 0, nullptr);
  if (thread == nullptr) {
    // Without a thread the failure still comes back as a message, not as a call from inside
    // StartFetch.
    m_mailbox->Post(request.subscription, Failure(FetchFailure::kNetwork));
    return;
  }
  // Released only once the thread exists; if creation fails, job still frees the Job.
  job.release();  // the thread's now
  CloseHandle(thread);
}

FetchAnswer WinHttpListFetcher::Fetch(const FetchRequest& request) {
  // The first address faces the same rule as every redirect target.
  if (!CheckSubscriptionAddress(request.address).ok()) return Failure(FetchFailure::kBadRedirect);
  UniqueInternet session(WinHttpOpen(L"Vantrel", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                     WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return LastErrorAnswer();
  const int ms = kFetchTimeoutSeconds * 1000;
  WinHttpSetTimeouts(session.Get(), ms, ms, ms, ms);
  std::string address = request.address;
  for (int redirects = 0;; ++redirects) {
    Step step = FetchOnce(session.Get(), address, request);
    // No redirect target: a body, 304, error, or a kBadRedirect whose target could not be read.
    if (step.redirect.empty()) return std::move(step.answer);
    // Only to where a list may be fetched from at all: https, or this machine.
    if (redirects == kMaxRedirects || !CheckSubscriptionAddress(step.redirect).ok())
      return Failure(FetchFailure::kBadRedirect);
    address = step.redirect;
  }
}

LRESULT WinHttpListFetcher::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kFetchedMessage) return Default(message, wParam, lParam);
  // Owned from here, so the answer is freed even when no receiver is set.
  std::unique_ptr<std::pair<std::int64_t, FetchAnswer>> carried(
      reinterpret_cast<std::pair<std::int64_t, FetchAnswer>*>(lParam));
  if (m_receiver != nullptr) m_receiver->OnFetched(carried->first, carried->second);
  return 0;
}

}  // namespace vantrel::win32
