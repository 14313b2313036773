/*
 * Runs HTTP requests and file downloads on one libcurl multi handle, driven by Poll. Start queues
 * a Transfer, StartWaiting configures it and hands it to curl, the curl callbacks collect headers
 * and body while multi_perform runs, and Finish settles the outcome. Completed, refused and
 * aborted transfers alike go through _finished and are delivered from Poll, so a caller's callback
 * does not run inside Send, Download or Abort. Nothing here locks, so calls must come from the
 * thread that polls.
 */
#include "platform/net/HttpClient.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <type_traits>

#include "platform/core/Log.h"

namespace carrom {
namespace {

// Typed long because curl_easy_setopt is variadic: an int passed where curl reads a long would be
// undefined behaviour.
constexpr long ConnectTimeoutMs = 15000;
constexpr long StallSeconds = 30;  // a download receiving nothing for this long fails

// libcurl and the thirty-odd libraries it loads are opened on the first request, not at
// start-up: the boot screen's first frame does not wait for them.
struct CurlLibrary {
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    bool loaded = false;
    std::string error;  // why it could not be loaded
};

// The function-local static runs its loader once, on the first call, and the outcome is final: a
// failed load is not tried again. The library handle is not closed, so the bound pointers stay
// valid.
const CurlLibrary& Curl() {
    static const CurlLibrary curl = [] {
        CurlLibrary c;
        // RTLD_NOW resolves symbols during the load, so an unresolvable one fails here, where it
        // can be reported, and not in the middle of a request.
        void* lib = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = ::dlerror();
            c.error = why ? why : "libcurl.so.4 not found";
            Log::Error("[Http] {}", c.error);
            return c;
        }
        bool all = true;
        // Looks up one function and stores it with the type that curl's header declares. Lookups
        // go on after a miss, but error keeps the first missing name, since all is already false
        // for later ones.
        auto bind = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
            if (!fn && all) c.error = std::string("libcurl has no ") + name;
            all = all && fn;
        };
        bind(c.easy_cleanup, "curl_easy_cleanup");
        bind(c.easy_getinfo, "curl_easy_getinfo");
        bind(c.easy_init, "curl_easy_init");
        bind(c.easy_setopt, "curl_easy_setopt");
        bind(c.easy_strerror, "curl_easy_strerror");
        bind(c.global_init, "curl_global_init");
        bind(c.multi_add_handle, "curl_multi_add_handle");
        bind(c.multi_cleanup, "curl_multi_cleanup");
        bind(c.multi_info_read, "curl_multi_info_read");
        bind(c.multi_init, "curl_multi_init");
        bind(c.multi_perform, "curl_multi_perform");
        bind(c.multi_remove_handle, "curl_multi_remove_handle");
        bind(c.slist_append, "curl_slist_append");
        bind(c.slist_free_all, "curl_slist_free_all");
        // The check of all must come first, because global_init itself is null when its lookup
        // failed.
        if (all && c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            all = false;
            c.error = "libcurl failed to start";
        }
        if (!all) Log::Error("[Http] {}", c.error);
        c.loaded = all;
        return c;
    }();
    return curl;
}

CURLM* Multi(void* m) {
    return static_cast<CURLM*>(m);
}

// The size test has to come before std::equal, which reads as many characters from b as a holds.
// The casts matter because std::tolower is undefined for negative char values.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Log lines leave out the query, which may carry tokens.
std::string_view WithoutQuery(std::string_view url) {
    // With neither character present, find_first_of gives npos and substr keeps the whole string.
    return url.substr(0, url.find_first_of("?#"));
}

std::string LimitError(std::int64_t limit) {
    return "response body exceeds the limit of " + std::to_string(limit) + " bytes";
}

}  // namespace

const char* HttpMethodName(HttpMethod method) {
    switch (method) {
        case HttpMethod::Get:
            return "GET";
        case HttpMethod::Post:
            return "POST";
        case HttpMethod::Put:
            return "PUT";
        case HttpMethod::Patch:
            return "PATCH";
        case HttpMethod::Delete:
            return "DELETE";
    }
    return "GET";
}

HttpRequest HttpRequest::Get(std::string url) {
    HttpRequest r;
    r.url = std::move(url);
    return r;
}

HttpRequest HttpRequest::Json(HttpMethod method, std::string url, std::string jsonBody) {
    HttpRequest r;
    r.method = method;
    r.url = std::move(url);
    r.body = std::move(jsonBody);
    r.headers.emplace_back("Content-Type", "application/json");
    return r;
}

HttpRequest& HttpRequest::Header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

HttpDownload HttpDownload::Of(std::string url, std::filesystem::path destination) {
    HttpDownload d;
    d.request = HttpRequest::Get(std::move(url));
    // Zero becomes "no overall limit" in Configure; the connect timeout and the stall check still
    // apply.
    d.request.timeoutSeconds = 0;
    d.destination = std::move(destination);
    return d;
}

std::string HttpResponse::Header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (SameName(k, name)) return v;
    return {};
}

// One request from Start to Deliver. Curl holds raw pointers to this object, its error buffer, its
// header list and its request body, so from Configure until the easy handle is cleaned up the
// object must stay at one address and the body must not change. Passing the owning unique_ptr
// around keeps the address.
struct HttpClient::Transfer {
    HttpRequestId id = 0;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    HttpRequest request;
    HttpResponse response;
    std::function<void(HttpResponse)> callback;
    Promise<HttpResponse> promise;
    std::string failure;  // set by the transfer callbacks; wins over curl's own message
    char curlError[CURL_ERROR_SIZE] = {};

    // Downloads only.
    bool download = false;
    std::filesystem::path destination, partPath;
    std::int64_t expectedBytes = -1;
    std::function<void(const DownloadProgress&)> onProgress;
    bool moveIntoPlace = true;
    int fd = -1;
    bool routed = false;  // whether the body's destination (file or error body) was decided
    bool toFile = false;
    std::int64_t received = 0;
    std::int64_t reported = -1;

    void Configure();
    void ConfigureMethod();

    // The easy handle goes first because it still refers to the header list. DropPart then removes
    // a leftover part file; after a successful download Finish has cleared partPath, so the file
    // stays.
    ~Transfer() {
        if (easy) Curl().easy_cleanup(easy);
        if (headerList) Curl().slist_free_all(headerList);
        DropPart();
    }
    void DropPart() {
        // Resetting fd keeps a second call from closing a descriptor number that may belong to
        // another file by then.
        if (fd >= 0) ::close(fd), fd = -1;
        if (!partPath.empty()) ::unlink(partPath.c_str());
    }
    bool OpenPart() {
        // O_TRUNC discards what an earlier run left under this name, so a download starts from
        // byte zero and is not resumed. O_CLOEXEC keeps the descriptor out of programs the process
        // executes.
        fd = ::open(partPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) failure = "cannot write " + partPath.string() + ": " + std::strerror(errno);
        return fd >= 0;
    }
    // Zero counts as a known size: with expectedBytes 0, the first body byte already exceeds the
    // limit.
    std::int64_t FileLimit() const { return expectedBytes >= 0 ? expectedBytes : request.maxBodyBytes; }

    // Curl's write callback. Returning anything but len makes curl end the transfer with an error,
    // so each failure path records its reason in failure first and returns 0; Finish then reports
    // that text in place of curl's generic one.
    static size_t OnBody(char* data, size_t size, size_t n, void* self) {
        auto& t = *static_cast<Transfer*>(self);
        const size_t len = size * n;
        if (t.download && !t.routed) {
            // An error status's body is an explanation, not the file.
            long status = 0;
            Curl().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
            t.routed = true;
            // Decided once, at the first body bytes. An error body is kept in memory under
            // maxBodyBytes, so expectedBytes does not restrict it.
            t.toFile = status < 400;
            if (t.toFile && !t.OpenPart()) return 0;
        }
        const std::int64_t limit = t.toFile ? t.FileLimit() : t.request.maxBodyBytes;
        // Checked before anything is stored, and a body of exactly the limit passes: with limit 10
        // and 8 received, 2 more bytes are accepted and 3 are refused.
        if (t.received + static_cast<std::int64_t>(len) > limit) {
            t.failure = LimitError(limit);
            t.response.limitExceeded = true;
            return 0;
        }
        if (t.toFile) {
            for (size_t done = 0; done < len;) {
                // write may take fewer bytes than offered, or be interrupted by a signal before
                // taking any, so the loop continues from done until the chunk is stored.
                const ssize_t w = ::write(t.fd, data + done, len - done);
                if (w < 0 && errno == EINTR) continue;
                if (w < 0) {
                    t.failure = "cannot write " + t.partPath.string() + ": " + std::strerror(errno);
                    return 0;
                }
                done += static_cast<size_t>(w);
            }
        } else {
            t.response.body.append(data, len);
        }
        t.received += static_cast<std::int64_t>(len);
        return len;
    }

    static size_t OnHeader(char* data, size_t size, size_t n, void* self) {
        auto& t = *static_cast<Transfer*>(self);
        // The data is not null-terminated, so the length has to travel with it. "Age: 5\r\n" is
        // split at its first colon and trimmed to "Age" and "5"; the blank line that ends the
        // headers has no colon and is skipped.
        const std::string_view line(data, size * n);
        if (line.rfind("HTTP/", 0) == 0) {
            t.response.headers.clear();  // a new response (redirect or 100 Continue) starts over
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            t.response.headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                            std::string(Trim(line.substr(colon + 1))));
        }
        return size * n;
    }
};

HttpClient::HttpClient() = default;

// The pump goes first, since it captures this. Easy handles are then detached and destroyed with
// their transfers before the multi handle is cleaned up, the order libcurl asks for. Transfers
// without an easy handle were not yet given to curl.
HttpClient::~HttpClient() {
    if (_pump) Scheduler::Get().RemovePump(_pump);
    for (auto& [id, t] : _active)
        if (t->easy) Curl().multi_remove_handle(Multi(_multi), t->easy);
    _active.clear();
    _finished.clear();
    if (_multi) Curl().multi_cleanup(Multi(_multi));
}

HttpClient& HttpClient::Shared() {
    static HttpClient client;
    return client;
}

HttpCall HttpClient::Send(HttpRequest request) {
    auto [future, promise] = MakeFuture<HttpResponse>();
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->promise = promise;
    return {Start(std::move(t)), future};
}

HttpRequestId HttpClient::Send(HttpRequest request, std::function<void(HttpResponse)> done) {
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->callback = std::move(done);
    return Start(std::move(t));
}

// Only the fields are moved here; partPath stays empty until Start has accepted the download.
std::unique_ptr<HttpClient::Transfer> HttpClient::MakeTransfer(HttpDownload d) {
    auto t = std::make_unique<Transfer>();
    t->request = std::move(d.request);
    t->download = true;
    t->destination = std::move(d.destination);
    t->expectedBytes = d.expectedBytes;
    t->onProgress = std::move(d.onProgress);
    t->moveIntoPlace = d.moveIntoPlace;
    return t;
}

HttpCall HttpClient::Download(HttpDownload download) {
    auto [future, promise] = MakeFuture<HttpResponse>();
    auto t = MakeTransfer(std::move(download));
    t->promise = promise;
    return {Start(std::move(t)), future};
}

HttpRequestId HttpClient::Download(HttpDownload download, std::function<void(HttpResponse)> done) {
    auto t = MakeTransfer(std::move(download));
    t->callback = std::move(done);
    return Start(std::move(t));
}

// Takes the request by value so that the coroutine owns it across the suspension. The result
// carries no id, so a caller that needs Abort uses the callback form.
Task<ImageResponse> HttpClient::FetchImage(HttpRequest request) {
    ImageResponse out;
    out.response = co_await Send(std::move(request));
    if (out.response.ok()) out.image = DecodedImage::Decode(out.response.body);
    co_return out;
}

HttpRequestId HttpClient::FetchImage(HttpRequest request, std::function<void(ImageResponse)> done) {
    return Send(std::move(request), [done = std::move(done)](HttpResponse r) {
        ImageResponse out;
        out.response = std::move(r);
        // A successful response with an undecodable body leaves image empty while response.ok()
        // stays true; ImageResponse::ok() tells the two apart.
        if (out.response.ok()) out.image = DecodedImage::Decode(out.response.body);
        if (done) done(std::move(out));
    });
}

// Accepts or refuses a transfer and returns its id in both cases. Ids begin at 1, which leaves 0
// free to mean "no request". The pump is set up before the refusal check because a refused
// transfer also needs a poll to be delivered.
HttpRequestId HttpClient::Start(std::unique_ptr<Transfer> t) {
    t->id = ++_nextId;
    const HttpRequestId id = t->id;
    EnsurePump();
    if (std::string refusal = Refusal(*t); !refusal.empty()) {
        Fail(std::move(t), std::move(refusal));
        return id;
    }
    if (t->download) {
        // The error code is not examined: if the directory could not be made, opening the part
        // file fails later and that error reaches the caller.
        std::error_code ec;
        if (t->destination.has_parent_path())
            std::filesystem::create_directories(t->destination.parent_path(), ec);
        // Set only after Refusal has passed. A second download to a busy destination is refused
        // with an empty partPath, so dropping it cannot delete the running download's part file.
        t->partPath = t->destination.string() + ".part";
    }
    // Handed to curl at the next poll, which is when its bytes would start to move anyway.
    _waiting.push_back(id);
    _active.emplace(id, std::move(t));
    return id;
}

void HttpClient::StartWaiting() {
    // Taking the whole list empties _waiting, so each id is handed over once. An id stays listed
    // after Abort, hence the lookup in _active.
    for (HttpRequestId id : std::exchange(_waiting, {})) {
        auto it = _active.find(id);
        if (it == _active.end()) continue;  // aborted meanwhile
        Transfer& t = *it->second;
        std::string error;
        if (!Curl().loaded) {
            error = "no HTTP library: " + Curl().error;
        } else if (!_multi && !(_multi = Curl().multi_init())) {
            error = "cannot start the request";
        } else {
            t.Configure();
            if (Curl().multi_add_handle(Multi(_multi), t.easy) != CURLM_OK)
                error = "cannot start the request";
        }
        if (error.empty()) continue;
        // The transfer leaves _active before Fail takes it over, so a failed start is no longer
        // counted as in flight or open to Abort.
        std::unique_ptr<Transfer> failed = std::move(it->second);
        _active.erase(it);
        Fail(std::move(failed), std::move(error));
    }
}

std::string HttpClient::Refusal(const Transfer& t) const {
    for (const auto& [name, value] : t.request.headers) {
        // A line break would smuggle a header or a second request.
        if (name.empty() || name.find_first_of("\r\n:") != std::string::npos ||
            value.find_first_of("\r\n") != std::string::npos)
            return "invalid header \"" + name + "\"";
    }
    if (!t.download) return {};
    if (t.destination.empty()) return "no destination file";
    // The new transfer is not in _active yet, so it is not compared with itself. Two downloads to
    // one destination would write the same part file.
    for (const auto& [otherId, other] : _active)
        if (other->download && other->destination == t.destination)
            return "a download to " + t.destination.string() + " is already running";
    return {};
}

// Sets up the easy handle. CURLOPT_PRIVATE stores the Transfer pointer that Poll reads back from a
// finished handle, and the callbacks get the same pointer as their self argument.
void HttpClient::Transfer::Configure() {
    CURL* e = easy = Curl().easy_init();
    const HttpRequest& req = request;
    Curl().easy_setopt(e, CURLOPT_PRIVATE, this);
    Curl().easy_setopt(e, CURLOPT_URL, req.url.c_str());
    // Stops curl from using signals, for example to time out name lookups; signals would affect
    // the whole process.
    Curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(e, CURLOPT_ERRORBUFFER, curlError);
    // Server-provided addresses must not reach local files or other protocols.
    Curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    Curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    Curl().easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    Curl().easy_setopt(e, CURLOPT_USERAGENT, "carrom/0.1");
    Curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    Curl().easy_setopt(e, CURLOPT_WRITEDATA, this);
    Curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    Curl().easy_setopt(e, CURLOPT_HEADERDATA, this);
    // Whether the answer is the file or an error body is unknown at this point, so curl gets the
    // larger limit. With expectedBytes 1000 and maxBodyBytes 16 MiB, curl is told 16 MiB and
    // OnBody still stops the file at 1000 bytes.
    const std::int64_t limit = download ? std::max(FileLimit(), req.maxBodyBytes) : req.maxBodyBytes;
    Curl().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limit));

    // A 30 s timeout gives 30000 ms overall and 15000 ms for connecting; 5 s gives 5000 ms for
    // both. With no overall timeout, connecting is still held to 15000 ms.
    const long timeoutMs = req.timeoutSeconds > 0 ? static_cast<long>(req.timeoutSeconds * 1000) : 0L;
    Curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
    Curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                       timeoutMs > 0 ? std::min(timeoutMs, ConnectTimeoutMs) : ConnectTimeoutMs);
    if (download) {
        // Fewer than 1 byte per second over StallSeconds ends the download, which is what bounds
        // it when there is no overall timeout.
        Curl().easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        Curl().easy_setopt(e, CURLOPT_LOW_SPEED_TIME, StallSeconds);
    }
    ConfigureMethod();
}

void HttpClient::Transfer::ConfigureMethod() {
    const HttpMethod m = request.method;
    const bool sendsBody = m == HttpMethod::Post || m == HttpMethod::Put || m == HttpMethod::Patch ||
                           (m == HttpMethod::Delete && !request.body.empty());
    if (sendsBody) {
        // Curl does not copy this data, so request.body must outlive the transfer. The explicit
        // size lets the body contain zero bytes, and an empty POST is still sent as a POST.
        Curl().easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        Curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    // GET is curl's default and setting POSTFIELDS selects POST; the other methods must override
    // the request name.
    if (m != HttpMethod::Get && m != HttpMethod::Post)
        Curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, HttpMethodName(m));

    for (const auto& [name, value] : request.headers) {
        // "Name;" is curl's way to send a header with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        // slist_append copies the text, so the temporary line may go away, but the list itself is
        // not copied by CURLOPT_HTTPHEADER and is freed in the destructor.
        headerList = Curl().slist_append(headerList, line.c_str());
    }
    headerList = Curl().slist_append(headerList, "Expect:");  // no 1 s wait before large bodies
    Curl().easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
}

// Takes a transfer that is no longer, or never was, in _active and queues it for delivery. No
// callback runs here, so it can be called while Poll is working through its lists.
void HttpClient::Fail(std::unique_ptr<Transfer> t, std::string error) {
    t->response.completed = false;
    t->response.error = std::move(error);
    t->DropPart();
    _finished.push_back(std::move(t));
}

bool HttpClient::Abort(HttpRequestId id) {
    auto it = _active.find(id);
    if (it == _active.end()) return false;
    std::unique_ptr<Transfer> t = std::move(it->second);
    _active.erase(it);
    // Detaching stops curl from calling back into this transfer and lets the easy handle be
    // cleaned up later. The object itself lives on in _finished, so onProgress may abort its own
    // download.
    if (t->easy) Curl().multi_remove_handle(Multi(_multi), t->easy);
    t->response.headers.clear();
    t->response.body.clear();
    Fail(std::move(t), "aborted");
    return true;
}

// Turns curl's result into the response, and for a download checks the file and moves it into
// place. The failure branches set error, and response.completed separates a broken transfer from a
// complete HTTP answer with an error status.
void HttpClient::Finish(Transfer& t, int curlCode) {
    const auto code = static_cast<CURLcode>(curlCode);
    Curl().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.response.status);
    if (code != CURLE_OK) {
        t.response.completed = false;
        t.response.body.clear();  // a cut-off body means nothing
        if (!t.failure.empty())
            t.response.error = t.failure;
        else if (code == CURLE_FILESIZE_EXCEEDED)
            t.response.error = LimitError(t.request.maxBodyBytes);
        else
            t.response.error = t.curlError[0] ? t.curlError : Curl().easy_strerror(code);
        if (code == CURLE_FILESIZE_EXCEEDED) t.response.limitExceeded = true;
        t.DropPart();
        return;
    }
    t.response.completed = true;
    // The response stays completed and its body is kept, so the caller can read the server's
    // explanation. For a download no file results.
    if (t.response.status >= 400) {
        t.response.error = "HTTP " + std::to_string(t.response.status);
        t.DropPart();
        return;
    }
    if (!t.download) return;

    if (t.fd < 0 && !t.OpenPart()) {  // an empty body never opened it
        t.response.completed = false;
        t.response.error = t.failure;
        return;
    }
    // The order matters: size check, then fsync and close, then rename, so the destination name is
    // not given to a short or unsynced file. With expectedBytes 1000 and 990 received, the chain
    // stops at the first test. The exchange marks fd as closed even if close fails, so DropPart
    // does not close it twice. Rename replaces an existing destination in one step.
    std::string problem;
    if (t.expectedBytes >= 0 && t.received != t.expectedBytes)
        problem =
            "received " + std::to_string(t.received) + " bytes, expected " + std::to_string(t.expectedBytes);
    else if (::fsync(t.fd) != 0 || ::close(std::exchange(t.fd, -1)) != 0)
        problem = std::string("cannot write the file: ") + std::strerror(errno);
    else if (!t.moveIntoPlace)
        ;  // the caller moves it
    else if (::rename(t.partPath.c_str(), t.destination.c_str()) != 0)
        problem = "cannot move the file into place: " + std::string(std::strerror(errno));
    if (!problem.empty()) {
        t.response.completed = false;
        t.response.error = problem;
        t.DropPart();
        return;
    }
    t.partPath.clear();  // now the destination's, or the caller's to move; nothing to remove
}

// Called from Poll and not from OnBody, because libcurl forbids calling its multi functions from
// inside its callbacks and onProgress may call Abort. Several chunks in one poll therefore give a
// single report, and an unchanged count gives none.
void HttpClient::ReportProgress(Transfer& t) {
    if (!t.download || !t.onProgress || !t.toFile || t.received == t.reported) return;
    t.reported = t.received;
    DownloadProgress p;
    p.received = t.received;
    curl_off_t length = -1;
    if (t.easy) Curl().easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // Without a declared length curl reports -1, and the caller's expectedBytes is used, which is
    // itself -1 when unknown.
    p.total = length >= 0 ? static_cast<std::int64_t>(length) : t.expectedBytes;
    t.onProgress(p);
}

void HttpClient::Poll() {
    StartWaiting();
    int running = 0;
    if (_multi && !_active.empty()) Curl().multi_perform(Multi(_multi), &running);
    int queued = 0;
    while (CURLMsg* msg = _multi ? Curl().multi_info_read(Multi(_multi), &queued) : nullptr) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* raw = nullptr;
        Curl().easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
        // Copied now because msg is no longer valid once its handle has been removed from the
        // multi handle.
        const CURLcode result = msg->data.result;
        Curl().multi_remove_handle(Multi(_multi), msg->easy_handle);
        // The lookup succeeds because a handle in the multi belongs to an _active entry: Abort
        // removes both together.
        auto it = _active.find(raw->id);
        std::unique_ptr<Transfer> t = std::move(it->second);
        _active.erase(it);
        // Reported before Finish, so the last byte count reaches the caller ahead of the result,
        // even if the transfer then fails.
        ReportProgress(*t);
        Finish(*t, result);
        _finished.push_back(std::move(t));
    }

    // Callbacks may start or abort requests: work on snapshots.
    std::vector<HttpRequestId> ids;
    for (const auto& [id, t] : _active)
        if (t->download) ids.push_back(id);
    for (HttpRequestId id : ids)
        if (auto it = _active.find(id); it != _active.end()) ReportProgress(*it->second);

    std::vector<std::unique_ptr<Transfer>> done;
    // Swapping first means that requests a callback aborts, or starts and has refused, collect in
    // _finished for the next poll, while this loop runs over a list that does not change.
    done.swap(_finished);
    for (auto& t : done) Deliver(std::move(t));

    // Checked after delivery, since a callback may have started a request that still needs the
    // pump.
    if (_active.empty() && _finished.empty() && _pump) {
        Scheduler::Get().RemovePump(_pump);
        _pump = 0;
    }
}

void HttpClient::Deliver(std::unique_ptr<Transfer> t) {
    // HTTP error statuses count as completed and are not logged here; neither are aborts, which
    // the caller asked for.
    if (!t->response.completed && t->response.error != "aborted")
        Log::Warning("[Http] {} {} failed: {}", HttpMethodName(t->request.method),
                     WithoutQuery(t->request.url), t->response.error);
    HttpResponse response = std::move(t->response);
    auto callback = std::move(t->callback);
    Promise<HttpResponse> promise = t->promise;
    // The transfer is destroyed before the caller hears of the result, so its easy handle and any
    // part file are gone when the callback starts something new.
    t.reset();
    if (callback)
        callback(std::move(response));
    else
        promise.Set(std::move(response));
}

// Re-registered on every start: a scheduler reset (tests, shutdown) drops pumps silently.
void HttpClient::EnsurePump() {
    // Removing the previous pump first keeps a second start from leaving two pumps that both call
    // Poll.
    if (_pump) Scheduler::Get().RemovePump(_pump);
    _pump = Scheduler::Get().AddPump([this] { Poll(); });
}

}  // namespace carrom
