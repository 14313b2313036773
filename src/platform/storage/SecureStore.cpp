/*
 * Keeps secrets by key, in the desktop's Secret Service when one answers and otherwise in a
 * private JSON file. ActiveBackend makes the choice on first need and remembers it in g_backend;
 * Get, Set and Delete ask it on each call. When a Secret Service call reports an error, they go
 * through SwitchToFile, which changes the remembered choice, and finish the same request on the
 * file. Later calls then stay with the file until ResetBackend.
 */
#include "platform/storage/SecureStore.h"

#include <gio/gio.h>
#include <libsecret/secret.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <type_traits>

#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/StoragePaths.h"

namespace carrom {
namespace {

// Given to the connect step and again to the ping, so a probe can wait about 1600 ms in all.
constexpr int ProbeTimeoutMs = 800;

// libsecret and GLib's D-Bus (gio, gobject and the libraries they load) are opened the first
// time the Secret Service is asked for, not at start-up: most boots read a profile's file.
struct SecretLibrary {
    // decltype takes each type from the real header without evaluating the name, so nothing here
    // links to the libraries. A new function needs both a field here and a bind line in Secret();
    // without the bind line it stays null and `loaded` does not show it.
    decltype(&::g_timeout_source_new) g_timeout_source_new = nullptr;
    decltype(&::g_source_set_callback) g_source_set_callback = nullptr;
    decltype(&::g_source_attach) g_source_attach = nullptr;
    decltype(&::g_main_context_iteration) g_main_context_iteration = nullptr;
    decltype(&::g_source_destroy) g_source_destroy = nullptr;
    decltype(&::g_source_unref) g_source_unref = nullptr;
    decltype(&::g_main_context_new) g_main_context_new = nullptr;
    decltype(&::g_main_context_push_thread_default) g_main_context_push_thread_default = nullptr;
    decltype(&::g_cancellable_new) g_cancellable_new = nullptr;
    decltype(&::g_dbus_connection_new_for_address) g_dbus_connection_new_for_address = nullptr;
    decltype(&::g_dbus_connection_new_for_address_finish) g_dbus_connection_new_for_address_finish = nullptr;
    decltype(&::g_cancellable_cancel) g_cancellable_cancel = nullptr;
    decltype(&::g_object_unref) g_object_unref = nullptr;
    decltype(&::g_main_context_pop_thread_default) g_main_context_pop_thread_default = nullptr;
    decltype(&::g_main_context_unref) g_main_context_unref = nullptr;
    decltype(&::g_error_free) g_error_free = nullptr;
    decltype(&::g_dbus_connection_call_sync) g_dbus_connection_call_sync = nullptr;
    decltype(&::g_variant_unref) g_variant_unref = nullptr;
    decltype(&::g_dbus_connection_close_sync) g_dbus_connection_close_sync = nullptr;
    decltype(&::secret_password_lookup_sync) secret_password_lookup_sync = nullptr;
    decltype(&::secret_password_free) secret_password_free = nullptr;
    decltype(&::secret_password_store_sync) secret_password_store_sync = nullptr;
    decltype(&::secret_password_clear_sync) secret_password_clear_sync = nullptr;
    // True only when each bind succeeded. ProbeSecretService checks it before using a pointer, and
    // the Secret Service is chosen only through that probe.
    bool loaded = false;
};

// The load runs once, on the first call, and its result is kept for the life of the process,
// failure included; ResetBackend does not repeat it.
const SecretLibrary& Secret() {
    static const SecretLibrary lib = [] {
        SecretLibrary l;
        // RTLD_NOW reports unresolved functions here instead of at a later call. The handle is
        // never closed, because the bound pointers are valid only while the library is loaded.
        void* handle = ::dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            Log::Warning("[SecureStore] no libsecret ({})", why ? why : "not found");
            return l;
        }
        // The GLib functions come from libsecret's own dependencies.
        bool all = true;
        // dlsym on a handle also searches the library's dependencies, so one handle serves the
        // GLib names. The warning tests `all` before it is updated, so only the first missing name
        // is logged.
        auto bind = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(handle, name));
            if (!fn && all) Log::Warning("[SecureStore] libsecret has no {}", name);
            all = all && fn;
        };
        bind(l.g_timeout_source_new, "g_timeout_source_new");
        bind(l.g_source_set_callback, "g_source_set_callback");
        bind(l.g_source_attach, "g_source_attach");
        bind(l.g_main_context_iteration, "g_main_context_iteration");
        bind(l.g_source_destroy, "g_source_destroy");
        bind(l.g_source_unref, "g_source_unref");
        bind(l.g_main_context_new, "g_main_context_new");
        bind(l.g_main_context_push_thread_default, "g_main_context_push_thread_default");
        bind(l.g_cancellable_new, "g_cancellable_new");
        bind(l.g_dbus_connection_new_for_address, "g_dbus_connection_new_for_address");
        bind(l.g_dbus_connection_new_for_address_finish, "g_dbus_connection_new_for_address_finish");
        bind(l.g_cancellable_cancel, "g_cancellable_cancel");
        bind(l.g_object_unref, "g_object_unref");
        bind(l.g_main_context_pop_thread_default, "g_main_context_pop_thread_default");
        bind(l.g_main_context_unref, "g_main_context_unref");
        bind(l.g_error_free, "g_error_free");
        bind(l.g_dbus_connection_call_sync, "g_dbus_connection_call_sync");
        bind(l.g_variant_unref, "g_variant_unref");
        bind(l.g_dbus_connection_close_sync, "g_dbus_connection_close_sync");
        bind(l.secret_password_lookup_sync, "secret_password_lookup_sync");
        bind(l.secret_password_free, "secret_password_free");
        bind(l.secret_password_store_sync, "secret_password_store_sync");
        bind(l.secret_password_clear_sync, "secret_password_clear_sync");
        l.loaded = all;
        return l;
    }();
    return lib;
}

std::optional<SecureStore::Backend> g_backend;

// Items are matched by schema name as well as by attribute, so renaming either hides what is
// already stored. The attribute name must equal the "key" passed to lookup, store and clear.
const SecretSchema* Schema() {
    static const SecretSchema schema = {
        "org.carrom.Credential",
        SECRET_SCHEMA_NONE,
        {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

// The session bus address, without GLib's autolaunch (which may start processes).
std::string SessionBusAddress() {
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return a;
    // Tried only when the variable above is unset or empty. A runtime directory of /tmp/r gives
    // unix:path=/tmp/r/bus if that exists; an empty result tells the probe there is no bus.
    if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r) {
        std::error_code ec;
        const auto bus = std::filesystem::path(r) / "bus";
        if (std::filesystem::exists(bus, ec)) return "unix:path=" + bus.string();
    }
    return {};
}

// Runs the private context until `done` or the deadline; false on time-out.
bool IterateUntil(GMainContext* ctx, const bool& done, int timeoutMs) {
    bool timedOut = false;
    GSource* timer = Secret().g_timeout_source_new(static_cast<guint>(timeoutMs));
    Secret().g_source_set_callback(
        timer,
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &timedOut, nullptr);
    // The timer sits on the same private context as the connect, so it wakes the blocking
    // iteration below even when nothing else happens.
    Secret().g_source_attach(timer, ctx);
    while (!done && !timedOut) Secret().g_main_context_iteration(ctx, TRUE);
    // The timer holds the address of the local timedOut, so it must be gone before this function
    // returns. Destroying one that has already fired is harmless while our reference keeps it
    // alive.
    Secret().g_source_destroy(timer);
    Secret().g_source_unref(timer);
    // When both flags are set in one iteration, the finished connect wins over the time-out.
    return done;
}

// `done` is separate from `connection` because a failed connect also finishes, leaving the pointer
// null.
struct ConnectState {
    GDBusConnection* connection = nullptr;
    bool done = false;
};

// Runs an asynchronous connect on a private context to give it a time limit. The caller owns the
// returned connection; null means it failed or was cancelled.
GDBusConnection* ConnectWithin(const std::string& address, int timeoutMs) {
    GMainContext* ctx = Secret().g_main_context_new();
    // GLib delivers an asynchronous result to the context that was the thread's default when the
    // call started, so this push must come before the connect.
    Secret().g_main_context_push_thread_default(ctx);
    GCancellable* cancel = Secret().g_cancellable_new();
    ConnectState state;
    Secret().g_dbus_connection_new_for_address(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancel,
        [](GObject*, GAsyncResult* res, gpointer data) {
            auto* s = static_cast<ConnectState*>(data);
            s->connection = Secret().g_dbus_connection_new_for_address_finish(res, nullptr);
            s->done = true;
        },
        &state);
    if (!IterateUntil(ctx, state.done, timeoutMs)) {
        // Cancelling only asks. The callback still arrives and writes to `state` on this stack, so
        // the loop below waits for it before the function may return.
        Secret().g_cancellable_cancel(cancel);
        while (!state.done) Secret().g_main_context_iteration(ctx, TRUE);
    }
    Secret().g_object_unref(cancel);
    Secret().g_main_context_pop_thread_default(ctx);
    Secret().g_main_context_unref(ctx);
    return state.connection;
}

// Takes ownership of `error`, which may be null; callers must not touch it afterwards.
void SwitchToFile(const char* what, GError* error) {
    Log::Warning("[SecureStore] Secret Service {} failed ({}); using the private file instead", what,
                 error ? error->message : "unknown error");
    if (error) Secret().g_error_free(error);
    g_backend = SecureStore::Backend::File;
}

// File backend: one JSON object of key to secret, rewritten whole on every change.
std::optional<std::string> FileGet(std::string_view key) {
    const auto all = AtomicFile::LoadJsonObject(StoragePaths::SecureStoreFile(), "[SecureStore]");
    auto it = all.find(key);
    // A value that is not a string counts as absent, where get would throw.
    if (it == all.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool FileWrite(const nlohmann::json& all) {
    // The replace handler substitutes bytes that are not valid UTF-8, where the default would
    // throw. Mode 0600 limits the file to its owner.
    const OpResult r =
        AtomicFile::Write(StoragePaths::SecureStoreFile(),
                          all.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), 0600);
    if (!r.ok) Log::Warning("[SecureStore] save failed: {}", r.message);
    return r.ok;
}

bool FileSet(std::string_view key, std::string_view secret) {
    auto all = AtomicFile::LoadJsonObject(StoragePaths::SecureStoreFile(), "[SecureStore]");
    all[std::string(key)] = std::string(secret);
    return FileWrite(all);
}

bool FileDelete(std::string_view key) {
    auto all = AtomicFile::LoadJsonObject(StoragePaths::SecureStoreFile(), "[SecureStore]");
    auto it = all.find(key);
    // Deleting an absent key succeeds without rewriting the file.
    if (it == all.end()) return true;
    all.erase(it);
    return FileWrite(all);
}

}  // namespace

bool SecureStore::ProbeSecretService(int timeoutMs) {
    const std::string address = SessionBusAddress();
    // The order matters: an empty address ends the test, so without a session bus libsecret is not
    // even loaded.
    if (address.empty() || !Secret().loaded) return false;
    GDBusConnection* bus = ConnectWithin(address, timeoutMs);
    if (!bus) return false;
    // Ping also starts the service when it is only activatable.
    GError* error = nullptr;
    GVariant* reply = Secret().g_dbus_connection_call_sync(
        bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.DBus.Peer", "Ping",
        nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr, &error);
    const bool answers = reply != nullptr;
    if (reply) Secret().g_variant_unref(reply);
    if (error) Secret().g_error_free(error);
    // This connection was opened for the probe alone, so closing it does not disturb the process's
    // shared session bus connection.
    Secret().g_dbus_connection_close_sync(bus, nullptr, nullptr);
    Secret().g_object_unref(bus);
    return answers;
}

// Looks at the storage root, then the remembered choice, then the environment, and probes last.
// The answer for a redirected root is not remembered, so clearing the root brings back the earlier
// choice or makes a first one.
SecureStore::Backend SecureStore::ActiveBackend() {
    // A redirected storage root (a profile, a test) keeps its credentials in its own file:
    // the desktop's keyring is one per user and would let two profiles share a login.
    if (!StoragePaths::Root().empty()) return Backend::File;
    if (g_backend) return *g_backend;
    const char* forced = std::getenv("CARROM_SECURE_STORE");
    if (forced && std::string_view(forced) == "file")
        g_backend = Backend::File;
    else
        g_backend = ProbeSecretService(ProbeTimeoutMs) ? Backend::SecretService : Backend::File;
    Log::Info("[SecureStore] using {}", BackendName(*g_backend));
    return *g_backend;
}

const char* SecureStore::BackendName(Backend backend) {
    return backend == Backend::SecretService ? "the Secret Service" : "the private file";
}

// The next choice reads the environment and probes again, unless the storage root is redirected.
void SecureStore::ResetBackend() {
    g_backend.reset();
}

std::optional<std::string> SecureStore::Get(std::string_view key) {
    if (ActiveBackend() == Backend::SecretService) {
        GError* error = nullptr;
        // libsecret needs a null-terminated string, which a string_view does not promise.
        const std::string k(key);
        gchar* secret =
            Secret().secret_password_lookup_sync(Schema(), nullptr, &error, "key", k.c_str(), nullptr);
        if (!error) {
            // No secret and no error means the key is not stored. That is an answer, so the file
            // is not searched.
            if (!secret) return std::nullopt;
            std::string out(secret);
            Secret().secret_password_free(secret);
            return out;
        }
        SwitchToFile("lookup", error);
    }
    return FileGet(key);
}

bool SecureStore::Set(std::string_view key, std::string_view secret) {
    if (ActiveBackend() == Backend::SecretService) {
        GError* error = nullptr;
        // The label is for people browsing their keyring; lookups go by the key attribute.
        const std::string k(key), s(secret), label = "Carrom: " + k;
        if (Secret().secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), s.c_str(),
                                                nullptr, &error, "key", k.c_str(), nullptr))
            return true;
        SwitchToFile("store", error);
    }
    return FileSet(key, secret);
}

bool SecureStore::Delete(std::string_view key) {
    if (ActiveBackend() == Backend::SecretService) {
        GError* error = nullptr;
        const std::string k(key);
        // The return value tells whether an item was removed, so it is false for an absent key as
        // well. Success is judged by `error` alone, which matches FileDelete.
        Secret().secret_password_clear_sync(Schema(), nullptr, &error, "key", k.c_str(), nullptr);
        if (!error) return true;
        SwitchToFile("clear", error);
    }
    return FileDelete(key);
}

}  // namespace carrom
