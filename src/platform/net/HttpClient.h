#pragma once
// HttpClient: HTTP(S) requests on libcurl's multi interface. The main loop polls it once
// per frame (a scheduler pump, never blocking); every result is delivered there, to an
// awaiting Task or to a callback. TLS peers are always verified.
//
//   HttpResponse r = co_await HttpClient::Shared().Send(HttpRequest::Get(url));
//   if (!r.ok()) ...  // r.error says why; r.body keeps an error status's body
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Scheduler.h"
#include "platform/core/Task.h"
#include "platform/media/DecodedImage.h"

namespace carrom {

enum class HttpMethod { Get, Post, Put, Patch, Delete };
const char* HttpMethodName(HttpMethod method);

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    static constexpr std::int64_t DefaultMaxBodyBytes = 16LL * 1024 * 1024;

    HttpMethod method = HttpMethod::Get;
    std::string url;
    HttpHeaders headers;
    std::string body;            // sent with POST, PUT, PATCH (and DELETE if not empty)
    double timeoutSeconds = 30;  // whole request; 0 = none (downloads still fail on a stall)
    std::int64_t maxBodyBytes = DefaultMaxBodyBytes;  // a longer response body fails the request

    static HttpRequest Get(std::string url);
    // Sets "Content-Type: application/json".
    static HttpRequest Json(HttpMethod method, std::string url, std::string jsonBody);
    HttpRequest& Header(std::string name, std::string value);
};

struct HttpResponse {
    bool completed = false;  // a whole HTTP response arrived, whatever its status
    long status = 0;
    std::string body;
    HttpHeaders headers;  // as received; see Header()
    std::string error;  // empty when ok(): the transport error, time-out, limit, "aborted" or "HTTP <status>"
    bool limitExceeded = false;  // the body was cut off at its size limit

    bool ok() const { return completed && status < 400; }
    // The first header of that name, compared without case; empty when absent.
    std::string Header(std::string_view name) const;
};

struct DownloadProgress {
    std::int64_t received = 0;  // bytes
    std::int64_t total = -1;    // bytes; -1 while unknown
};

struct HttpDownload {
    // A GET with no overall time limit (large files take what they take; a stall still fails).
    static HttpDownload Of(std::string url, std::filesystem::path destination);

    HttpRequest request;                // its timeoutSeconds bounds the whole transfer
    std::filesystem::path destination;  // written under "<destination>.part" and renamed when complete
    std::int64_t expectedBytes = -1;  // when known: the size limit, and the file must have exactly this size
    std::function<void(const DownloadProgress&)> onProgress;  // main thread, at most once per poll
    // False: a complete body stays in "<destination>.part" (closed and synced), for a caller
    // that checks the file before moving it into place itself.
    bool moveIntoPlace = true;
};

struct ImageResponse {
    HttpResponse response;
    std::optional<DecodedImage> image;  // none when the request failed or the body is not an image
    bool ok() const { return response.ok() && image.has_value(); }
};

using HttpRequestId = std::uint64_t;

// A request in flight: await it, or keep the id to abort it.
struct HttpCall {
    HttpRequestId id = 0;
    Future<HttpResponse> response;
    auto operator co_await() { return response.operator co_await(); }
};

class HttpClient {
public:
    HttpClient();
    // Drops requests still in flight without delivering them; partial downloads are removed.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The app's client (services share its connections).
    static HttpClient& Shared();

    HttpCall Send(HttpRequest request);
    HttpRequestId Send(HttpRequest request, std::function<void(HttpResponse)> done);

    // On success the file is in place and the response body is empty; on any failure (abort
    // included) no file is left behind and an existing destination is untouched.
    HttpCall Download(HttpDownload download);
    HttpRequestId Download(HttpDownload download, std::function<void(HttpResponse)> done);

    // A GET whose body is decoded into pixels.
    Task<ImageResponse> FetchImage(HttpRequest request);
    HttpRequestId FetchImage(HttpRequest request, std::function<void(ImageResponse)> done);

    // Stops a request; it completes with error "aborted" at the next poll. False when the id
    // is unknown or already finished.
    bool Abort(HttpRequestId id);
    size_t InFlight() const { return _active.size(); }

    // One non-blocking step: moves bytes, reports progress, delivers finished requests.
    void Poll();

private:
    struct Transfer;
    static std::unique_ptr<Transfer> MakeTransfer(HttpDownload d);
    HttpRequestId Start(std::unique_ptr<Transfer> t);
    // Why a request cannot start, or empty.
    std::string Refusal(const Transfer& t) const;
    void Fail(std::unique_ptr<Transfer> t, std::string error);
    void Finish(Transfer& t, int curlCode);
    void ReportProgress(Transfer& t);
    void Deliver(std::unique_ptr<Transfer> t);
    void EnsurePump();
    // Hands the requests started since the last poll to curl (loading it the first time).
    void StartWaiting();

    void* _multi = nullptr;  // CURLM*, made with the first request
    std::unordered_map<HttpRequestId, std::unique_ptr<Transfer>> _active;
    std::vector<HttpRequestId> _waiting;               // started, not yet handed to curl
    std::vector<std::unique_ptr<Transfer>> _finished;  // delivered at the next poll
    HttpRequestId _nextId = 0;
    PumpId _pump = 0;
};

}  // namespace carrom
