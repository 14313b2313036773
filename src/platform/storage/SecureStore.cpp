#include "platform/storage/SecureStore.h"

#include <gio/gio.h>
#include <libsecret/secret.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/StoragePaths.h"

namespace carrom {
namespace {

constexpr int ProbeTimeoutMs = 800;

std::optional<SecureStore::Backend> g_backend;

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
    GSource* timer = g_timeout_source_new(static_cast<guint>(timeoutMs));
    g_source_set_callback(
        timer,
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &timedOut, nullptr);
    g_source_attach(timer, ctx);
    while (!done && !timedOut) g_main_context_iteration(ctx, TRUE);
    g_source_destroy(timer);
    g_source_unref(timer);
    return done;
}

struct ConnectState {
    GDBusConnection* connection = nullptr;
    bool done = false;
};

GDBusConnection* ConnectWithin(const std::string& address, int timeoutMs) {
    GMainContext* ctx = g_main_context_new();
    g_main_context_push_thread_default(ctx);
    GCancellable* cancel = g_cancellable_new();
    ConnectState state;
    g_dbus_connection_new_for_address(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancel,
        [](GObject*, GAsyncResult* res, gpointer data) {
            auto* s = static_cast<ConnectState*>(data);
            s->connection = g_dbus_connection_new_for_address_finish(res, nullptr);
            s->done = true;
        },
        &state);
    if (!IterateUntil(ctx, state.done, timeoutMs)) {
        g_cancellable_cancel(cancel);
        while (!state.done) g_main_context_iteration(ctx, TRUE);
    }
    g_object_unref(cancel);
    g_main_context_pop_thread_default(ctx);
    g_main_context_unref(ctx);
    return state.connection;
}

void SwitchToFile(const char* what, GError* error) {
    Log::Warning("[SecureStore] Secret Service {} failed ({}); using the private file instead", what,
                 error ? error->message : "unknown error");
    if (error) g_error_free(error);
    g_backend = SecureStore::Backend::File;
}

// File backend: one JSON object of key to secret, rewritten whole on every change.
std::optional<std::string> FileGet(std::string_view key) {
    const auto all = AtomicFile::LoadJsonObject(StoragePaths::SecureStoreFile(), "[SecureStore]");
    auto it = all.find(key);
    if (it == all.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool FileWrite(const nlohmann::json& all) {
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
    if (it == all.end()) return true;
    all.erase(it);
    return FileWrite(all);
}

}  // namespace

bool SecureStore::ProbeSecretService(int timeoutMs) {
    const std::string address = SessionBusAddress();
    if (address.empty()) return false;
    GDBusConnection* bus = ConnectWithin(address, timeoutMs);
    if (!bus) return false;
    // Ping also starts the service when it is only activatable.
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                  "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr, &error);
    const bool answers = reply != nullptr;
    if (reply) g_variant_unref(reply);
    if (error) g_error_free(error);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return answers;
}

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

void SecureStore::ResetBackend() {
    g_backend.reset();
}

std::optional<std::string> SecureStore::Get(std::string_view key) {
    if (ActiveBackend() == Backend::SecretService) {
        GError* error = nullptr;
        const std::string k(key);
        gchar* secret = secret_password_lookup_sync(Schema(), nullptr, &error, "key", k.c_str(), nullptr);
        if (!error) {
            if (!secret) return std::nullopt;
            std::string out(secret);
            secret_password_free(secret);
            return out;
        }
        SwitchToFile("lookup", error);
    }
    return FileGet(key);
}

bool SecureStore::Set(std::string_view key, std::string_view secret) {
    if (ActiveBackend() == Backend::SecretService) {
        GError* error = nullptr;
        const std::string k(key), s(secret), label = "Carrom: " + k;
        if (secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), s.c_str(), nullptr,
                                       &error, "key", k.c_str(), nullptr))
            return true;
        SwitchToFile("store", error);
    }
    return FileSet(key, secret);
}

bool SecureStore::Delete(std::string_view key) {
    if (ActiveBackend() == Backend::SecretService) {
        GError* error = nullptr;
        const std::string k(key);
        secret_password_clear_sync(Schema(), nullptr, &error, "key", k.c_str(), nullptr);
        if (!error) return true;
        SwitchToFile("clear", error);
    }
    return FileDelete(key);
}

}  // namespace carrom
