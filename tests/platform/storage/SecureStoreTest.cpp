/*
 * Checks the secret store's file backend, and that the store chooses this backend when no Secret
 * Service can be reached. The fixture drops the chosen backend before and after a test, so each
 * one chooses again under its own environment. One test forces the file through
 * CARROM_SECURE_STORE; the probing test clears that variable and points the session bus address at
 * several kinds of dead end. The helper objects restore the environment and stop the bus process
 * in their destructors, so cleanup also happens when an ASSERT leaves a test early.
 */
#include "platform/storage/SecureStore.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "StorageTestRoot.h"
#include "platform/core/Log.h"
#include "platform/storage/Settings.h"

namespace carrom {
namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name) {
        // The old value is copied into a string because the pointer from getenv may go stale once
        // setenv changes the variable.
        if (const char* old = std::getenv(name)) _old = old;
        // A null value means the variable is to be absent, which is different from being set to an
        // empty string.
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (_old)
            setenv(_name, _old->c_str(), 1);
        else
            unsetenv(_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* _name;
    std::optional<std::string> _old;
};

class SecureStoreTest : public StorageTestRoot {
protected:
    void SetUp() override {
        StorageTestRoot::SetUp();
        SecureStore::ResetBackend();
    }
    void TearDown() override {
        SecureStore::ResetBackend();
        StorageTestRoot::TearDown();
    }
};

TEST_F(SecureStoreTest, FileFallbackRoundTripsInAPrivateFile) {
    ScopedEnv forced("CARROM_SECURE_STORE", "file");
    // If another backend were active, the file and mode checks below would say nothing about it.
    ASSERT_EQ(SecureStore::ActiveBackend(), SecureStore::Backend::File);

    EXPECT_FALSE(SecureStore::Get("auth_refresh_token"));
    ASSERT_TRUE(SecureStore::Set("auth_refresh_token", "r1"));
    ASSERT_TRUE(SecureStore::Set("SavedLoginPassword", "p@ss \"word\" ✓"));
    // The second write to the same key must replace "r1"; the read after the reset expects "r2".
    ASSERT_TRUE(SecureStore::Set("auth_refresh_token", "r2"));

    const auto file = StoragePaths::SecureStoreFile();
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_EQ(Mode(file.parent_path()), 0700u);
    // Nothing leaks into the ordinary settings.
    EXPECT_FALSE(std::filesystem::exists(StoragePaths::SettingsFile()));

    SecureStore::ResetBackend();  // a later run reads what this one wrote
    EXPECT_EQ(SecureStore::Get("auth_refresh_token"), "r2");
    EXPECT_EQ(SecureStore::Get("SavedLoginPassword"), "p@ss \"word\" ✓");

    EXPECT_TRUE(SecureStore::Delete("auth_refresh_token"));
    // Deleting a key that is already gone still counts as success.
    EXPECT_TRUE(SecureStore::Delete("auth_refresh_token"));
    EXPECT_FALSE(SecureStore::Get("auth_refresh_token"));
    EXPECT_EQ(SecureStore::Get("SavedLoginPassword"), "p@ss \"word\" ✓");
    EXPECT_EQ(Mode(file), 0600u);
}

TEST_F(SecureStoreTest, CorruptFileIsSetAsideAndTheStoreStillWorks) {
    ScopedEnv forced("CARROM_SECURE_STORE", "file");
    const auto file = StoragePaths::SecureStoreFile();
    // The string is never closed, so the JSON parser has to reject the file.
    WriteFile(file, "{\"auth_refresh_token\": \"trunc");
    LogCapture log;
    EXPECT_FALSE(SecureStore::Get("auth_refresh_token"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "[SecureStore]"));
    EXPECT_EQ(FilesStartingWith(file.parent_path(), "secure-store.json.corrupt-").size(), 1u);
    ASSERT_TRUE(SecureStore::Set("auth_refresh_token", "fresh"));
    EXPECT_EQ(SecureStore::Get("auth_refresh_token"), "fresh");
}

// A private session bus with no Secret Service on it, for as long as the object lives.
class PrivateBus {
public:
    PrivateBus() {
        int fds[2];
        if (pipe(fds) != 0) return;
        // The daemon inherits the pipe's write end and prints its address there. With --nofork it
        // keeps this pid, so the destructor signals the daemon itself.
        _pid = fork();
        if (_pid == 0) {
            close(fds[0]);
            const std::string printTo = "--print-address=" + std::to_string(fds[1]);
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", printTo.c_str(),
                   static_cast<char*>(nullptr));
            // Reached only if exec fails. _exit skips the exit handlers and stdio buffers the
            // child copied from the test process.
            _exit(127);
        }
        // Without this close the parent would hold a write end itself, and the read loop would
        // never see end of file if the daemon failed to start.
        close(fds[1]);
        char buf[512];
        ssize_t n;
        // The address may arrive in pieces, so reading goes on until its newline; if the daemon
        // never starts, the address stays empty.
        while ((n = read(fds[0], buf, sizeof buf)) > 0) {
            address.append(buf, static_cast<size_t>(n));
            if (address.find('\n') != std::string::npos) break;
        }
        close(fds[0]);
        if (auto nl = address.find('\n'); nl != std::string::npos) address.resize(nl);
    }
    ~PrivateBus() {
        // The pid is -1 if pipe or fork failed, and kill(-1) would signal every process the user
        // may signal.
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
    }
    std::string address;

private:
    pid_t _pid = -1;
};

// A socket that accepts connections and never says a word: the probe must give up on it.
class SilentSocket {
public:
    explicit SilentSocket(const std::filesystem::path& path) {
        _fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        bind(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        // The kernel completes connections into the backlog without an accept call, so a client
        // connects and then waits for a reply.
        listen(_fd, 4);
        address = "unix:path=" + path.string();
    }
    ~SilentSocket() { close(_fd); }
    std::string address;

private:
    int _fd = -1;
};

TEST_F(SecureStoreTest, WithoutASecretServiceTheProbeFallsBackToTheFile) {
    const bool haveDaemon = std::system("command -v dbus-daemon >/dev/null 2>&1") == 0;
    PrivateBus bus;
    SilentSocket silent(root / "silent.sock");
    struct Case {
        const char* name;
        std::string busAddress;  // empty: no session bus at all
    };
    const Case cases[] = {
        {"no session bus", ""},
        {"bus address with nobody listening", "unix:path=" + (root / "nobody.sock").string()},
        {"a bus that never answers", silent.address},
        {"a live bus without the service", haveDaemon ? bus.address : ""},
    };
    ScopedEnv notForced("CARROM_SECURE_STORE", nullptr);
    // With no address set, D-Bus clients may look for a socket named "bus" in this folder, which
    // could otherwise find the developer's real session.
    ScopedEnv runtimeDir("XDG_RUNTIME_DIR", root.c_str());  // holds no "bus" socket
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", c.busAddress.empty() ? nullptr : c.busAddress.c_str());
        // The reset comes after the address is set, so the backend is chosen under this case's bus
        // and not the previous one's.
        SecureStore::ResetBackend();
        EXPECT_FALSE(SecureStore::ProbeSecretService(800));
        EXPECT_EQ(SecureStore::ActiveBackend(), SecureStore::Backend::File);
        // The case's own name is the value, so a leftover from an earlier case cannot pass the
        // read below.
        ASSERT_TRUE(SecureStore::Set("auth_refresh_token", c.name));
        EXPECT_EQ(SecureStore::Get("auth_refresh_token"), c.name);
    }
    // The probes that reached a bus asked it through libsecret's GLib, opened on demand.
    EXPECT_FALSE(log.Contains("libsecret"));
    if (!haveDaemon) GTEST_SKIP() << "dbus-daemon is not installed; the live-bus case ran without a bus";
    EXPECT_FALSE(bus.address.empty());
}

}  // namespace
}  // namespace carrom
