/*
 * Runs HttpClient against a TestHttpServer and checks answers, redirects, failures, size limits,
 * images, downloads and aborts. The fixture gives each test its own server, client and scratch
 * directory. A test registers routes, starts a request through a task or a callback, then ticks
 * the Scheduler until the answer is in. Answers are delivered during those ticks, so nothing
 * arrives while a test is not pumping. Callbacks write to the test's locals by reference, which is
 * why a test pumps to the end before it checks them.
 */
#include "platform/net/HttpClient.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "platform/core/Scheduler.h"
#include "platform/core/Task.h"
#include "platform/core/Time.h"
#include "platform/net/Url.h"
#include "support/TestHttpServer.h"

namespace carrom {
namespace {

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The Scheduler is one object shared by the whole process, so work left over from an
        // earlier test would otherwise run in this test's ticks.
        Scheduler::Get().Clear();
        Time::Reset();
        // mkdtemp writes the chosen name over the XXXXXX, so this has to be a writable array and
        // not a pointer to a literal.
        char dir[] = "/tmp/carrom-http-XXXXXX";
        ASSERT_TRUE(mkdtemp(dir));
        tmp = dir;
    }
    void TearDown() override {
        // Queued work is dropped while the fixture's client and server still exist, since the
        // members are destroyed only after TearDown.
        Scheduler::Get().Clear();
        std::filesystem::remove_all(tmp);
    }

    // Runs frames the way the main loop does until `done` holds; false after `seconds` of real time.
    template <typename Pred>
    static bool PumpUntil(Pred done, double seconds = 10) {
        // The deadline uses the real clock. Scheduler time is separate: a tick adds 1/60 s while
        // the loop sleeps about 1 ms, so it can run well ahead of real time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The condition is tested before the clock and before the first tick, so a condition that
        // already holds returns true without running a frame.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Scheduler::Get().Tick(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Awaits the request from a Task, as game code does.
    HttpResponse Run(HttpRequest request, double seconds = 10) {
        // The client and the request are passed as parameters, not captured. The lambda object
        // dies at the end of this statement, while parameters live in the coroutine frame for as
        // long as the task does.
        auto task = [](HttpClient& http, HttpRequest r) -> Task<HttpResponse> {
            co_return co_await http.Send(std::move(r));
        }(http, std::move(request));
        EXPECT_TRUE(PumpUntil([&] { return task.Done(); }, seconds)) << "no answer in time";
        // On a time-out the caller gets a default HttpResponse, so its own checks go on and fail
        // normally instead of reading a result that is not there.
        return task.Done() ? task.Result() : HttpResponse{};
    }

    HttpResponse RunDownload(HttpDownload d) {
        // The download is started here, outside the coroutine. The call object is then moved into
        // the coroutine's frame, which owns it while it is awaited.
        auto call = http.Download(std::move(d));
        auto task = [](HttpCall c) -> Task<HttpResponse> { co_return co_await c; }(std::move(call));
        EXPECT_TRUE(PumpUntil([&] { return task.Done(); }));
        return task.Done() ? task.Result() : HttpResponse{};
    }

    static std::string ReadFile(const std::filesystem::path& p) {
        // A file that cannot be opened reads as an empty string, so a comparison with the expected
        // content fails without an exception.
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static std::string RandomBytes(size_t n) {
        // The fixed seed gives the same bytes in every run. Each generator output is cut to its
        // low byte.
        std::mt19937 rng(7);
        std::string s(n, '\0');
        for (char& c : s) c = static_cast<char>(rng());
        return s;
    }

    TestHttpServer server;
    // Declared after the server and so destroyed before it: the client never outlives the server
    // it is talking to.
    HttpClient http;
    std::filesystem::path tmp;
};

TEST_F(HttpClientTest, EveryMethodSendsItsBodyAndHeadersAndReadsTheAnswer) {
    server.Route("*", "/echo", [](const TestHttpRequest& r) {
        TestHttpResponse res = TestHttpResponse::Text(201, "got " + r.method + " " + r.body);
        res.headers.emplace_back("X-Reply", r.method);
        return res;
    });
    const HttpMethod methods[] = {HttpMethod::Get, HttpMethod::Post, HttpMethod::Put, HttpMethod::Patch,
                                  HttpMethod::Delete};
    for (HttpMethod m : methods) {
        const std::string name = HttpMethodName(m);
        SCOPED_TRACE(name);
        // The server is shared by all passes of this loop, so the log is emptied to let the size
        // check below count this pass alone.
        server.ClearRequests();
        const std::string body = m == HttpMethod::Get ? "" : "{\"via\":\"" + name + "\"}";
        // Url::Query turns "a b&c" into "a%20b%26c", and the server's log must show that encoded
        // text unchanged.
        HttpRequest req = HttpRequest::Json(m, server.Url("/echo?" + Url::Query({{"q", "a b&c"}})), body);
        req.Header("Authorization", "Bearer abc").Header("X-Empty", "");

        const HttpResponse res = Run(req);
        EXPECT_TRUE(res.completed);
        EXPECT_TRUE(res.ok());
        EXPECT_EQ(res.status, 201);
        EXPECT_EQ(res.body, "got " + name + " " + body);
        // The route sets "X-Reply" and the lookup uses "x-reply", so header names must match
        // without regard to case.
        EXPECT_EQ(res.Header("x-reply"), name);
        EXPECT_EQ(res.Header("content-type"), "text/plain");
        EXPECT_TRUE(res.error.empty());

        const auto seen = server.Requests();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].method, name);
        EXPECT_EQ(seen[0].path, "/echo");
        EXPECT_EQ(seen[0].query, "q=a%20b%26c");
        EXPECT_EQ(seen[0].body, body);
        EXPECT_EQ(seen[0].Header("authorization"), "Bearer abc");
        EXPECT_EQ(seen[0].Header("content-type"), "application/json");
        // The raw header list is searched because a lookup compared with "" might not tell an
        // empty header from one that was never sent.
        bool sawEmpty = false;
        for (const auto& [k, v] : seen[0].headers) sawEmpty |= (k == "X-Empty" && v.empty());
        EXPECT_TRUE(sawEmpty);
    }
}

TEST_F(HttpClientTest, ErrorStatusesAreFailuresThatKeepTheirBody) {
    // An error status is still an answer: completed is true and the body is kept, while ok() is
    // false and error is made from the status, such as "HTTP 404".
    const int statuses[] = {400, 401, 404, 409, 500, 503};
    for (int status : statuses) {
        SCOPED_TRACE(status);
        // The route is registered again in each pass, so the latest registration has to replace
        // the one before it.
        server.Route("GET", "/fail",
                     TestHttpResponse::Json(status, R"({"error":"nope )" + std::to_string(status) + "\"}"));
        const HttpResponse res = Run(HttpRequest::Get(server.Url("/fail")));
        EXPECT_TRUE(res.completed);
        EXPECT_FALSE(res.ok());
        EXPECT_EQ(res.status, status);
        EXPECT_EQ(res.body, R"({"error":"nope )" + std::to_string(status) + "\"}");
        EXPECT_EQ(res.error, "HTTP " + std::to_string(status));
    }
}

TEST_F(HttpClientTest, RedirectsAreFollowedToTheFinalAnswer) {
    TestHttpResponse moved = TestHttpResponse::Text(302, "moved");
    // The Location is a bare path, so the client has to resolve it against the address of the
    // first request.
    moved.headers.emplace_back("Location", "/new");
    moved.headers.emplace_back("X-Old", "1");
    server.Route("GET", "/old", moved);
    server.Route("GET", "/new", TestHttpResponse::Text(200, "here"));
    const HttpResponse res = Run(HttpRequest::Get(server.Url("/old")));
    EXPECT_TRUE(res.ok());
    EXPECT_EQ(res.body, "here");
    EXPECT_EQ(res.Header("X-Old"), "");  // headers are the final response's

    // A download behind a redirect gets only the final body.
    const HttpResponse d = RunDownload(HttpDownload::Of(server.Url("/old"), tmp / "moved.bin"));
    EXPECT_TRUE(d.ok()) << d.error;
    EXPECT_EQ(ReadFile(tmp / "moved.bin"), "here");
}

TEST_F(HttpClientTest, TransportFailuresCompleteWithAnError) {
    TestHttpResponse slow = TestHttpResponse::Text(200, "too late");
    // The server waits 5 s while the request below allows 0.3 s, so the time-out comes first by a
    // wide margin.
    slow.delaySeconds = 5;
    server.Route("GET", "/slow", slow);
    TestHttpResponse dropped;
    dropped.dropConnection = true;
    server.Route("GET", "/drop", dropped);
    TestHttpResponse cut = TestHttpResponse::Text(200, std::string(10000, 'x'));
    // The connection closes after 4000 of 10000 bytes. The part that did arrive must not show up
    // in the response body.
    cut.dropAfterBodyBytes = 4000;
    server.Route("GET", "/cut", cut);
    int closedPort;
    {
        // A server is started just to learn a free port. It is gone at the end of the block, so
        // nothing of ours listens there when the request is made.
        TestHttpServer gone;
        closedPort = gone.port();
    }
    struct Case {
        const char* name;
        HttpRequest request;
        const char* errorFragment;  // "" when any message will do
    };
    HttpRequest timedOut = HttpRequest::Get(server.Url("/slow"));
    timedOut.timeoutSeconds = 0.3;
    // The line break case asks for "invalid header" because CR LF inside a value would begin a
    // second header line. Its address is the dropping route, so that message cannot come from a
    // normal answer.
    const Case cases[] = {
        {"time-out", timedOut, "timed out"},
        {"connection dropped", HttpRequest::Get(server.Url("/drop")), ""},
        {"body cut short", HttpRequest::Get(server.Url("/cut")), ""},
        {"nobody listening", HttpRequest::Get("http://127.0.0.1:" + std::to_string(closedPort) + "/"), ""},
        {"not an HTTP address", HttpRequest::Get("file:///etc/hostname"), ""},
        {"header with a line break",
         HttpRequest::Get(server.Url("/drop")).Header("X-Token", "a\r\nX-Admin: yes"), "invalid header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResponse res = Run(c.request);
        EXPECT_FALSE(res.completed);
        EXPECT_FALSE(res.ok());
        EXPECT_FALSE(res.error.empty());
        // Searching for "" succeeds in any string, so cases without a fragment rest on the check
        // above that the error is not empty.
        EXPECT_NE(res.error.find(c.errorFragment), std::string::npos) << res.error;
        EXPECT_TRUE(res.body.empty());
    }
    EXPECT_EQ(http.InFlight(), 0u);
}

TEST_F(HttpClientTest, BodiesOverTheCapAreRefused) {
    struct Case {
        const char* name;
        size_t bodyBytes;
        // When false the server leaves out Content-Length, so the client can notice the excess
        // only while the body is arriving.
        bool contentLength;
        size_t chunk;
        bool accepted;
    };
    // The cap is inclusive: 1000 bytes pass a cap of 1000, with or without an announced length,
    // and 5000 bytes do not.
    const Case cases[] = {
        {"announced length over the cap", 5000, true, 0, false},
        {"unannounced length over the cap", 5000, false, 0, false},
        {"arriving in pieces over the cap", 5000, false, 512, false},
        {"exactly the cap", 1000, true, 0, true},
        {"exactly the cap, unannounced", 1000, false, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpResponse big = TestHttpResponse::Text(200, std::string(c.bodyBytes, 'z'));
        big.sendContentLength = c.contentLength;
        big.chunkBytes = c.chunk;
        // The pause applies only to bodies sent in pieces. 5000 bytes in pieces of 512 make ten
        // pieces, 2 ms apart.
        big.chunkDelaySeconds = c.chunk ? 0.002 : 0;
        server.Route("GET", "/big", big);
        HttpRequest req = HttpRequest::Get(server.Url("/big"));
        req.maxBodyBytes = 1000;
        const HttpResponse res = Run(req);
        EXPECT_EQ(res.ok(), c.accepted) << res.error;
        if (c.accepted) {
            EXPECT_EQ(res.body.size(), c.bodyBytes);
        } else {
            // A body over the cap counts as a failed transfer, not as an answer, even though the
            // server replied with status 200.
            EXPECT_FALSE(res.completed);
            EXPECT_NE(res.error.find("limit of 1000 bytes"), std::string::npos) << res.error;
        }
    }
    // The default cap is 16 MiB.
    EXPECT_EQ(HttpRequest{}.maxBodyBytes, 16 * 1024 * 1024);
}

TEST_F(HttpClientTest, CallbackFormDeliversOnceFromThePump) {
    server.Route("GET", "/hi", TestHttpResponse::Text(200, "hello"));
    int calls = 0;
    HttpResponse got;
    http.Send(HttpRequest::Get(server.Url("/hi")), [&](HttpResponse r) {
        ++calls;
        got = std::move(r);
    });
    EXPECT_EQ(calls, 0);  // never from inside Send
    ASSERT_TRUE(PumpUntil([&] { return calls > 0; }));
    // Ten more frames give a second delivery the chance to show itself before the count is
    // checked.
    for (int i = 0; i < 10; ++i) Scheduler::Get().Tick(1.0 / 60);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(got.ok());
    EXPECT_EQ(got.body, "hello");
}

TEST_F(HttpClientTest, ImagesArriveAsPixels) {
    DecodedImage img;
    img.width = 8;
    img.height = 4;
    // Four bytes per pixel: 8 by 4 pixels make 128 bytes, all set to 200.
    img.pixels.assign(8 * 4 * 4, 200);
    server.Route("GET", "/avatar.jpg", TestHttpResponse::Text(200, img.EncodeJpeg(), "image/jpeg"));
    server.Route("GET", "/not-an-image", TestHttpResponse::Text(200, "<html>"));
    server.Route("GET", "/missing.jpg", TestHttpResponse::Text(404, "no"));

    auto fetched = http.FetchImage(HttpRequest::Get(server.Url("/avatar.jpg")));
    ASSERT_TRUE(PumpUntil([&] { return fetched.Done(); }));
    ImageResponse r = fetched.Result();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.image->width, 8);
    EXPECT_EQ(r.image->height, 4);
    // JPEG is lossy, so the pixel may come back slightly changed and is compared with a tolerance
    // of 8.
    EXPECT_NEAR(r.image->pixels[0], 200, 8);

    // The two requests may finish in either order. That does not matter, because a body that is
    // not an image and a 404 must both give a failure without an image.
    std::vector<ImageResponse> results;
    http.FetchImage(HttpRequest::Get(server.Url("/not-an-image")),
                    [&](ImageResponse x) { results.push_back(x); });
    http.FetchImage(HttpRequest::Get(server.Url("/missing.jpg")),
                    [&](ImageResponse x) { results.push_back(x); });
    ASSERT_TRUE(PumpUntil([&] { return results.size() == 2; }));
    for (const ImageResponse& x : results) {
        EXPECT_FALSE(x.ok());
        EXPECT_FALSE(x.image);
    }
}

TEST_F(HttpClientTest, DownloadWritesTheFileAndReportsProgress) {
    const std::string payload = RandomBytes(1024 * 1024);
    TestHttpResponse file = TestHttpResponse::Text(200, payload, "application/octet-stream");
    // 1 MiB in pieces of 64 KiB makes 16 pieces, 10 ms apart, which spreads the transfer over many
    // ticks and allows more than one progress report.
    file.chunkBytes = 64 * 1024;
    file.chunkDelaySeconds = 0.01;
    server.Route("GET", "/update.apk", file);
    const auto dest = tmp / "updates" / "update.apk";
    std::filesystem::create_directories(dest.parent_path());
    // The destination already holds another file, so success has to replace it and not merely
    // create it.
    std::ofstream(dest) << "an older package";

    std::vector<DownloadProgress> progress;
    HttpDownload d;
    d.request = HttpRequest::Get(server.Url("/update.apk"));
    d.destination = dest;
    d.expectedBytes = static_cast<std::int64_t>(payload.size());
    d.onProgress = [&](const DownloadProgress& p) { progress.push_back(p); };
    const HttpResponse res = RunDownload(d);

    ASSERT_TRUE(res.ok()) << res.error;
    // The bytes go to the file, so the response of a successful download has an empty body.
    EXPECT_TRUE(res.body.empty());
    EXPECT_EQ(ReadFile(dest), payload);
    EXPECT_FALSE(std::filesystem::exists(dest.string() + ".part"));
    ASSERT_GE(progress.size(), 2u);
    // Progress must rise strictly: two reports with the same byte count would fail here.
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i].received, progress[i - 1].received);
    EXPECT_EQ(progress.back().received, static_cast<std::int64_t>(payload.size()));
    EXPECT_EQ(progress.back().total, static_cast<std::int64_t>(payload.size()));
}

TEST_F(HttpClientTest, AbortedDownloadLeavesNoFile) {
    TestHttpResponse slow =
        TestHttpResponse::Text(200, RandomBytes(4 * 1024 * 1024), "application/octet-stream");
    // 4 MiB in pieces of 32 KiB makes 128 pieces, 20 ms apart, or about 2.5 s. That leaves ample
    // time to abort in the middle.
    slow.chunkBytes = 32 * 1024;
    slow.chunkDelaySeconds = 0.02;
    server.Route("GET", "/big.apk", slow);
    const auto dest = tmp / "big.apk";

    // The progress callback refers to id, which is set when Download returns. The test relies on
    // progress being reported later, from a tick, and not from inside Download.
    HttpRequestId id = 0;
    std::int64_t seenBeforeAbort = 0;
    HttpDownload d;
    d.request = HttpRequest::Get(server.Url("/big.apk"));
    d.destination = dest;
    d.onProgress = [&](const DownloadProgress& p) {
        // Three pieces are 98304 bytes, so the limit of 102400 is first passed in the fourth. The
        // second condition limits the abort to one call.
        if (p.received > 100 * 1024 && seenBeforeAbort == 0) {
            seenBeforeAbort = p.received;
            EXPECT_TRUE(std::filesystem::exists(dest.string() + ".part"));
            // Abort is called from within the client's own progress callback, so the client has to
            // cope with a request ending while it is reporting on it.
            EXPECT_TRUE(http.Abort(id));
        }
    };
    d.request.maxBodyBytes = 64 * 1024 * 1024;
    std::optional<HttpResponse> res;
    id = http.Download(d, [&](HttpResponse r) { res = std::move(r); });
    ASSERT_TRUE(PumpUntil([&] { return res.has_value(); }));

    EXPECT_GT(seenBeforeAbort, 0);
    EXPECT_FALSE(res->completed);
    // An aborted download still answers its callback, with completed false, so a waiting caller is
    // released.
    EXPECT_EQ(res->error, "aborted");
    EXPECT_FALSE(std::filesystem::exists(dest));
    EXPECT_FALSE(std::filesystem::exists(dest.string() + ".part"));
    EXPECT_FALSE(http.Abort(id));  // already over
}

TEST_F(HttpClientTest, FailedDownloadsLeaveNoPartAndTheOldFileUntouched) {
    TestHttpResponse cut = TestHttpResponse::Text(200, std::string(3000, 'c'));
    cut.dropAfterBodyBytes = 1000;
    server.Route("GET", "/cut", cut);
    server.Route("GET", "/short", TestHttpResponse::Text(200, std::string(1000, 's')));
    server.Route("GET", "/long", TestHttpResponse::Text(200, std::string(3000, 'l')));
    TestHttpResponse longUnannounced = TestHttpResponse::Text(200, std::string(3000, 'u'));
    longUnannounced.sendContentLength = false;
    server.Route("GET", "/long-unannounced", longUnannounced);
    server.Route("GET", "/gone", TestHttpResponse::Text(404, "no such package"));
    struct Case {
        const char* path;
        std::int64_t expected;
        bool completed;
        const char* errorFragment;
    };
    // An expected size also acts as a cap: with 2000 expected, 1000 bytes fail as too few and 3000
    // fail against the limit, with or without an announced length. -1 sets no expected size.
    const Case cases[] = {
        {"/cut", -1, false, ""},                   // connection lost mid-body
        {"/short", 2000, false, "expected 2000"},  // fewer bytes than announced
        {"/long", 2000, false, "limit of 2000"},   // more than announced, by header
        {"/long-unannounced", 2000, false, "limit of 2000"},
        {"/gone", -1, true, "HTTP 404"},  // the error body is not the file
    };
    const auto dest = tmp / "keep.apk";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Written anew in each pass, so every case starts with an old file that the failed
        // download must leave alone.
        std::ofstream(dest, std::ios::trunc) << "previous";
        HttpDownload d;
        d.request = HttpRequest::Get(server.Url(c.path));
        d.destination = dest;
        d.expectedBytes = c.expected;
        const HttpResponse res = RunDownload(d);
        EXPECT_FALSE(res.ok());
        EXPECT_EQ(res.completed, c.completed);
        EXPECT_NE(res.error.find(c.errorFragment), std::string::npos) << res.error;
        EXPECT_EQ(ReadFile(dest), "previous");
        EXPECT_FALSE(std::filesystem::exists(dest.string() + ".part"));
        // The 404 is a completed answer. Its body is returned in the response and must not reach
        // the destination.
        if (c.completed) {
            EXPECT_EQ(res.status, 404);
            EXPECT_EQ(res.body, "no such package");
        }
    }
}

TEST_F(HttpClientTest, ASecondDownloadToTheSameFileIsRefused) {
    TestHttpResponse slow = TestHttpResponse::Text(200, "data");
    // The delay keeps the first download running when the second one is started.
    slow.delaySeconds = 0.3;
    server.Route("GET", "/f", slow);
    HttpDownload d;
    d.request = HttpRequest::Get(server.Url("/f"));
    d.destination = tmp / "f.bin";
    std::optional<HttpResponse> first, second;
    http.Download(d, [&](HttpResponse r) { first = std::move(r); });
    http.Download(d, [&](HttpResponse r) { second = std::move(r); });
    ASSERT_TRUE(PumpUntil([&] { return first && second; }));
    // The refusal must not disturb the download in progress: the first still succeeds and its data
    // is what the file holds.
    EXPECT_TRUE(first->ok()) << first->error;
    EXPECT_FALSE(second->ok());
    EXPECT_NE(second->error.find("already running"), std::string::npos);
    EXPECT_EQ(ReadFile(d.destination), "data");
}

TEST_F(HttpClientTest, AResponseForADestroyedTaskIsDropped) {
    TestHttpResponse slow = TestHttpResponse::Text(200, "late");
    slow.delaySeconds = 0.1;
    server.Route("GET", "/late", slow);
    bool resumed = false;
    {
        // The address is taken by value so the frame owns it. The flag is a reference to a local
        // outside the block, so it is still valid after the task is destroyed.
        auto task = [](HttpClient& h, std::string url, bool& flag) -> Task<> {
            (void)co_await h.Send(HttpRequest::Get(std::move(url)));
            flag = true;
        }(http, server.Url("/late"), resumed);
        Scheduler::Get().Tick(1.0 / 60);
    }  // the screen that started it is gone
    // Waiting for the request to leave the client shows that the late answer was processed. The
    // extra ticks then give a wrong resume time to happen.
    ASSERT_TRUE(PumpUntil([&] { return http.InFlight() == 0; }));
    for (int i = 0; i < 5; ++i) Scheduler::Get().Tick(1.0 / 60);
    EXPECT_FALSE(resumed);
}

// An HTTPS server on 127.0.0.1 with a self-signed certificate (openssl s_server).
class SelfSignedTlsServer {
public:
    // Makes a key and certificate, starts openssl as a child with its output on a pipe, and waits
    // until it prints ACCEPT. A failure on the way leaves ready false.
    explicit SelfSignedTlsServer(const std::filesystem::path& dir) {
        const std::string key = (dir / "key.pem").string(), cert = (dir / "cert.pem").string();
        const std::string make =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key +
            " -out " + cert + " >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) return;
        {
            // The probe is destroyed at the end of this block, which frees the port for openssl to
            // bind.
            TestHttpServer probe;  // borrow a free port
            port = probe.port();
        }
        int out[2];
        if (pipe(out) != 0) return;
        _pid = fork();
        if (_pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            const std::string accept = "127.0.0.1:" + std::to_string(port);
            execlp("openssl", "openssl", "s_server", "-accept", accept.c_str(), "-cert", cert.c_str(), "-key",
                   key.c_str(), "-www", static_cast<char*>(nullptr));
            // Reached only if execlp fails. _exit ends the child without running the test
            // program's exit handlers or flushing its copied buffers.
            _exit(127);
        }
        // The parent must close its copy of the write end. Otherwise read would never report end
        // of file if openssl died early, and the loop below would hang.
        close(out[1]);
        std::string seen;
        char buf[256];
        ssize_t n;
        // Text is collected over several reads, because the word may be split between two of them.
        while (seen.find("ACCEPT") == std::string::npos && (n = read(out[0], buf, sizeof buf)) > 0)
            seen.append(buf, static_cast<size_t>(n));
        // The read end stays open until the destructor, so that later output from openssl does not
        // hit a closed pipe and end it with SIGPIPE.
        _out = out[0];
        ready = seen.find("ACCEPT") != std::string::npos;
    }
    ~SelfSignedTlsServer() {
        // The test for a positive id matters: after a failed fork _pid is -1, and kill with -1
        // signals every process it may. waitpid then collects the child so no zombie remains.
        if (_pid > 0) kill(_pid, SIGTERM), waitpid(_pid, nullptr, 0);
        if (_out >= 0) close(_out);
    }
    bool ready = false;
    int port = 0;

private:
    pid_t _pid = -1;
    int _out = -1;
};

TEST_F(HttpClientTest, AnUntrustedCertificateIsRefused) {
    SelfSignedTlsServer tls(tmp);
    ASSERT_TRUE(tls.ready) << "could not start openssl s_server";
    const HttpResponse res = Run(HttpRequest::Get("https://127.0.0.1:" + std::to_string(tls.port) + "/"));
    EXPECT_FALSE(res.completed);
    EXPECT_NE(res.error.find("certificate"), std::string::npos) << res.error;
}

TEST_F(HttpClientTest, ManyRequestsInFlightAllComplete) {
    std::atomic<int> served{0};
    server.Route("GET", "/n/*", [&](const TestHttpRequest& r) {
        ++served;
        // Dropping the three characters of "/n/" leaves the number, so "/n/7" is answered with
        // "7".
        TestHttpResponse res = TestHttpResponse::Text(200, r.path.substr(3));
        res.delaySeconds = 0.05;
        return res;
    });
    std::vector<std::string> bodies(20);
    int done = 0;
    // Answers may arrive in any order. Each callback has its own copy of i and writes its own
    // slot, so a mix-up between requests shows as a wrong body.
    for (int i = 0; i < 20; ++i)
        http.Send(HttpRequest::Get(server.Url("/n/" + std::to_string(i))), [&, i](HttpResponse r) {
            bodies[i] = r.body;
            ++done;
        });
    ASSERT_TRUE(PumpUntil([&] { return done == 20; }));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(bodies[i], std::to_string(i));
    EXPECT_EQ(served.load(), 20);
    EXPECT_EQ(http.InFlight(), 0u);
}

}  // namespace
}  // namespace carrom
