// HttpRequest over libcurl's multi interface, driven from the caller's thread:
// Send and Read run the transfer only while the caller waits, and the reply
// body waits in a small buffer between reads (the transfer pauses while that
// buffer is full), so a slow reader never makes memory grow.
#include "platform/net/curl_library.h"
#include "platform/net/http_transfer.h"
#include "platform/win/waitable.h"
#include "platform/win/wake_descriptor.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

namespace net {
namespace {

using Clock = std::chrono::steady_clock;

// Body bytes kept between reads before the transfer pauses.
constexpr std::size_t kPendingLimit = 64 * 1024;
// Longest single sleep while waiting for the network.
constexpr int kPollSliceMs = 200;

}  // namespace

// State of one request: the libcurl handles, a copy of the settings, progress flags set by the
// callbacks, and the unread body. The bytes from pendingOffset to the end of pending are what Read
// has not taken yet.
struct HttpRequest::Transfer {
  const detail::CurlCalls* curl = nullptr;
  HttpTransferSettings settings;
  std::string url;
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  curl_slist* headers = nullptr;
  curl_slist* aliases = nullptr;
  bool added = false;
  bool connected = false;
  bool replyStarted = false;
  // Set by Fail, both on errors and when libcurl reports the transfer done; result then holds
  // CURLE_OK for a completed body.
  bool finished = false;
  CURLcode result = CURLE_OK;
  bool paused = false;
  std::string pending;
  std::size_t pendingOffset = 0;
  // Time of the last header, body byte or connection; WaitFor measures the receive timeout from
  // it.
  Clock::time_point lastByte = Clock::now();

  ~Transfer() {
    // The easy handle leaves the multi handle before either handle is cleaned up.
    if (added) curl->multiRemoveHandle(multi, easy);
    if (easy) curl->easyCleanup(easy);
    if (multi) curl->multiCleanup(multi);
    curl->slistFreeAll(headers);
    curl->slistFreeAll(aliases);
  }

  std::size_t Available() const { return pending.size() - pendingOffset; }

  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    t->lastByte = Clock::now();
    t->replyStarted = true;  // a reply without a status line is all body
    // The check comes before appending, so pending can pass the limit by one chunk: with 60 KiB
    // unread, a 16 KiB chunk is taken (76 KiB), and the next chunk pauses. On a pause libcurl
    // keeps the chunk and delivers it again once the transfer resumes.
    if (t->Available() >= kPendingLimit) {
      t->paused = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    // A fully read buffer is emptied here rather than in Read, so Read only has to move
    // pendingOffset.
    if (t->pendingOffset > 0 && t->pendingOffset == t->pending.size()) {
      t->pending.clear();
      t->pendingOffset = 0;
    }
    t->pending.append(data, size * count);
    return size * count;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    t->lastByte = Clock::now();
    std::size_t length = size * count;
    // A lone CRLF or LF ends a header block.
    bool blankLine = (length == 2 && data[0] == '\r') || (length == 1 && data[0] == '\n');
    if (blankLine) {
      long code = 0;
      t->curl->easyGetinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
      if (code >= 200) t->replyStarted = true;  // an interim 1xx header is not the reply
    }
    return length;
  }

  static int OnConnected(void* self, char*, char*, int, int) {
    auto* t = static_cast<Transfer*>(self);
    // Runs once the connection is up and before the request goes out; WaitFor starts counting the
    // receive timeout only after this.
    t->connected = true;
    t->lastByte = Clock::now();
    return CURL_PREREQFUNC_OK;
  }

  bool Configure() {
    easy = curl->easyInit();
    multi = curl->multiInit();
    if (!easy || !multi) return false;
    aliases = curl->slistAppend(nullptr, "ICY 200 OK");
    if (!aliases) return false;
    // The URL names only host and port. The request line uses settings.target through
    // CURLOPT_REQUEST_TARGET, and only the http scheme is allowed.
    url = "http://" + settings.host + ":" + std::to_string(settings.port) + "/";
    bool ok = curl->easySetopt(easy, CURLOPT_URL, url.c_str()) == CURLE_OK &&
              curl->easySetopt(easy, CURLOPT_REQUEST_TARGET, settings.target.c_str()) == CURLE_OK &&
              curl->easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK;
    if (!ok) return false;
    curl->easySetopt(easy, CURLOPT_HTTPGET, 1L);
    curl->easySetopt(easy, CURLOPT_HTTP_VERSION,
                     settings.http11 ? CURL_HTTP_VERSION_1_1 : CURL_HTTP_VERSION_1_0);
    curl->easySetopt(easy, CURLOPT_USERAGENT, settings.agent.c_str());
    // The session decided about the proxy; keep libcurl from reading the
    // environment again.
    curl->easySetopt(easy, CURLOPT_PROXY, settings.proxy.c_str());  // "" = direct
    curl->easySetopt(easy, CURLOPT_NOPROXY, "");
    // A status line "ICY 200 OK" is taken as HTTP 200, and with HTTP/0.9 allowed, a reply without
    // a status line is read as body.
    curl->easySetopt(easy, CURLOPT_HTTP200ALIASES, aliases);
    curl->easySetopt(easy, CURLOPT_HTTP09_ALLOWED, 1L);
    // Redirects are not followed; the caller sees the 3xx status.
    curl->easySetopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl->easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl->easySetopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl->easySetopt(easy, CURLOPT_WRITEDATA, this);
    curl->easySetopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl->easySetopt(easy, CURLOPT_HEADERDATA, this);
    curl->easySetopt(easy, CURLOPT_PREREQFUNCTION, &Transfer::OnConnected);
    curl->easySetopt(easy, CURLOPT_PREREQDATA, this);
    return true;
  }

  void Fail(CURLcode code) {
    finished = true;
    result = code;
  }

  void ReapMessages() {
    int left = 0;
    while (CURLMsg* msg = curl->multiInfoRead(multi, &left)) {
      // Messages for other handles are ignored; the DONE result, success included, ends the wait.
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) Fail(msg->data.result);
    }
  }

  bool Cancelled() const { return win::IsAnySignalled(settings.cancel); }

  // Runs the transfer until `done` holds or the transfer ends. Once connected,
  // the server may stay silent for at most the receive timeout while we wait.
  // The cancel handles wake the wait at once.
  template <typename Done>
  void WaitFor(Done done) {
    // Checked first, so a call whose condition already holds creates no wake descriptor.
    if (done() || finished) return;
    const auto waitStart = Clock::now();
    const auto receiveLimit = std::chrono::milliseconds(settings.timeouts.receiveMs);
    std::optional<win::WakeDescriptor> wake;
    curl_waitfd cancelWait{-1, CURL_WAIT_POLLIN, 0};
    // The wake descriptor turns the cancel handles into one file descriptor that curl's poll
    // watches as an extra wait.
    if (!settings.cancel.empty()) {
      wake.emplace();
      wake->Arm(settings.cancel);
      cancelWait.fd = wake->Descriptor();
    }
    const unsigned extraWaits = cancelWait.fd >= 0 ? 1 : 0;
    while (!done() && !finished) {
      if (Cancelled()) return Fail(CURLE_ABORTED_BY_CALLBACK);
      // Resumed only once Read has taken enough to bring the unread bytes under the limit.
      if (paused && Available() < kPendingLimit) {
        paused = false;
        curl->easyPause(easy, CURLPAUSE_CONT);
      }
      int running = 0;
      if (curl->multiPerform(multi, &running) != CURLM_OK) return Fail(CURLE_RECV_ERROR);
      ReapMessages();
      if (done() || finished) return;
      int sliceMs = kPollSliceMs;
      // Before the connection is up, only libcurl's connect and total timeouts apply, and the loop
      // polls in 200 ms slices.
      if (connected) {
        // Silence counts from the later of the last byte and this wait's start, so time the caller
        // spent between calls is not counted. Example: receiveMs 5000, last byte 3000 ms ago, wait
        // begun 1000 ms ago: silence is 1000 ms, 4000 ms remain, and the slice stays 200 ms.
        auto silence = Clock::now() - std::max(lastByte, waitStart);
        if (silence >= receiveLimit) return Fail(CURLE_OPERATION_TIMEDOUT);
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(receiveLimit - silence);
        // duration_cast truncates, so the extra millisecond makes the poll end just past the
        // limit; the next pass then times out instead of sleeping again for a sliver.
        sliceMs = static_cast<int>(std::min<long long>(sliceMs, left.count() + 1));
      }
      curl->multiPoll(multi, &cancelWait, extraWaits, sliceMs, nullptr);
      // Cleared after each poll so a signalled handle does not keep poll from sleeping;
      // Cancelled() still sees the handle at the top of the loop.
      if (wake) wake->Clear();
    }
  }
};

std::unique_ptr<HttpRequest> MakeHttpRequest(const HttpTransferSettings& settings) {
  const detail::CurlCalls* curl = detail::Curl();
  // Null when libcurl could not be loaded or a handle or required option failed; any handles
  // already made are released by the Transfer destructor.
  if (!curl) return nullptr;
  auto transfer = std::make_unique<HttpRequest::Transfer>();
  transfer->curl = curl;
  transfer->settings = settings;
  if (!transfer->Configure()) return nullptr;
  return std::unique_ptr<HttpRequest>(new HttpRequest(std::move(transfer)));
}

HttpRequest::HttpRequest(std::unique_ptr<Transfer> transfer) : transfer_(std::move(transfer)) {}

HttpRequest::~HttpRequest() = default;

void HttpRequest::SetTimeouts(const HttpTimeouts& timeouts) { transfer_->settings.timeouts = timeouts; }

bool HttpRequest::Send(const std::string& extraHeaders) {
  Transfer& t = *transfer_;
  // A request is sent only once; later calls fail.
  if (t.added) return false;
  std::size_t start = 0;
  // Splits on CRLF, takes a final line even without a CRLF, and skips empty lines. Example: "A:
  // 1\r\nB: 2" adds two headers.
  while (start < extraHeaders.size()) {
    std::size_t end = extraHeaders.find("\r\n", start);
    if (end == std::string::npos) end = extraHeaders.size();
    std::string line = extraHeaders.substr(start, end - start);
    // A lone CR or LF inside a line would start a header of its own.
    bool clean = line.find_first_of("\r\n") == std::string::npos;
    if (!line.empty() && clean) {
      curl_slist* grown = t.curl->slistAppend(t.headers, line.c_str());
      if (!grown) return false;
      t.headers = grown;
    }
    // After the last line, start moves past the end (size plus 2), which ends the loop.
    start = end + 2;
  }
  t.curl->easySetopt(t.easy, CURLOPT_HTTPHEADER, t.headers);
  const HttpTimeouts& limits = t.settings.timeouts;
  // Connect and total timeouts are fixed here. SetTimeouts after Send still changes receiveMs,
  // which WaitFor reads on each call.
  t.curl->easySetopt(t.easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectMs));
  t.curl->easySetopt(t.easy, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalMs));
  if (t.curl->multiAddHandle(t.multi, t.easy) != CURLM_OK) return false;
  t.added = true;
  t.WaitFor([&t] { return t.replyStarted; });
  // True once a final header block or body bytes have arrived; false on a failure, cancel or
  // timeout before that.
  return t.replyStarted;
}

bool HttpRequest::Read(char* buffer, win::DWORD toRead, win::DWORD* read) {
  Transfer& t = *transfer_;
  *read = 0;
  // Nothing can be read before Send has seen the reply start.
  if (!t.replyStarted) return false;
  if (toRead == 0) return true;
  t.WaitFor([&t] { return t.Available() > 0; });
  std::size_t count = std::min<std::size_t>(toRead, t.Available());
  if (count > 0) {
    std::memcpy(buffer, t.pending.data() + t.pendingOffset, count);
    t.pendingOffset += count;
    *read = static_cast<win::DWORD>(count);
    return true;
  }
  // With no bytes, true only for a transfer that ended successfully (end of body, *read 0); false
  // for an error, cancel or timeout.
  return t.finished && t.result == CURLE_OK;
}

long HttpRequest::StatusCode() const {
  long code = 0;
  // Stays 0 until the reply has started.
  if (transfer_->replyStarted) transfer_->curl->easyGetinfo(transfer_->easy, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

}  // namespace net
