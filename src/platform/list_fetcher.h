#pragma once
// Fetching a subscribed rule list over the network. The real fetcher (WinHTTP on a worker
// thread) answers later, on the window's thread; the logic never waits for it.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vantrel {

// At most this many bytes are read; a longer answer fails as kTooLarge.
inline constexpr std::size_t kMaxListBytes = 16u * 1024u * 1024u;
// Resolving, connecting, sending and each wait for data.
inline constexpr int kFetchTimeoutSeconds = 30;

// Why a fetch brought no list (and, from kBadFile on, why the logic did not take one).
enum class FetchFailure {
  kNone,
  kNetwork,      // no connection, a name that does not resolve, a broken transfer
  kTimeout,
  kHttpStatus,   // an answer other than 200 and 304
  kTooLarge,     // over kMaxListBytes
  kBadRedirect,  // sent to an address that is neither https nor this machine's
  kBadFile,      // the file failed a check: not taken, whole
  kNotSaved,     // the database refused the update
};

struct FetchRequest {
  std::int64_t subscription = 0;
  std::string address;
  std::string etag;          // sent as If-None-Match when not empty
  std::string lastModified;  // sent as If-Modified-Since when not empty
};

struct FetchAnswer {
  enum class Kind { kBody, kNotModified, kFailed };
  Kind kind = Kind::kFailed;
  std::string body;          // kBody
  std::string etag;          // kBody: the answer's ETag
  std::string lastModified;  // kBody: its Last-Modified
  FetchFailure failure = FetchFailure::kNone;  // kFailed
  int httpStatus = 0;        // kHttpStatus: the status received
};

// Where answers go, on the thread that started the fetch.
class FetchReceiver {
 public:
  virtual ~FetchReceiver() = default;
  virtual void OnFetched(std::int64_t subscription, const FetchAnswer& answer) = 0;
};

class ListFetcher {
 public:
  virtual ~ListFetcher() = default;
  // Starts fetching; the answer comes to the receiver later, never from within this call.
  virtual void StartFetch(const FetchRequest& request) = 0;
};

}  // namespace vantrel
