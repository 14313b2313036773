/*
 * Current takes the first answer it finds: the forced value, then the environment variable, then
 * the kernel's routing tables. For the tables, DefaultRouteInterfaces turns the text into
 * interface names, InterfaceUp checks each name against the live interfaces, and
 * IsCarrierInterface separates mobile data from other networks. The parser receives the table
 * texts as arguments, so it can run on prepared text.
 */
#include "platform/device/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace carrom {

namespace {

constexpr unsigned long kRouteUp = 0x0001;      // RTF_UP
constexpr unsigned long kRouteReject = 0x0200;  // RTF_REJECT

std::optional<NetworkReachability>& Override() {
    static std::optional<NetworkReachability> value;
    return value;
}

std::optional<NetworkReachability> EnvOverride() {
    const char* env = std::getenv("CARROM_REACHABILITY");
    if (!env) return std::nullopt;
    std::string_view v(env);
    if (v == "none") return NetworkReachability::NotReachable;
    if (v == "lan") return NetworkReachability::ReachableViaLocalAreaNetwork;
    if (v == "carrier") return NetworkReachability::ReachableViaCarrierDataNetwork;
    // An unknown value counts as unset, and Current goes on to the routing tables.
    return std::nullopt;
}

// A file that cannot be opened yields an empty string, which later parses as a table without
// routes.
std::string ReadFile(const char* path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> Fields(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    std::string f;
    while (in >> f) out.push_back(f);
    return out;
}

// Works for any width, so it serves IPv4 and IPv6 columns alike; an empty field is not zero.
bool AllZero(std::string_view hex) {
    return !hex.empty() && hex.find_first_not_of('0') == std::string_view::npos;
}

bool Usable(const std::string& iface, const std::string& flagsHex) {
    // Flags are hexadecimal: "0003" has the up bit and passes, while "0201" is up but also
    // rejecting and fails.
    const unsigned long flags = std::strtoul(flagsHex.c_str(), nullptr, 16);
    return iface != "lo" && (flags & kRouteUp) && !(flags & kRouteReject);
}

template <typename Fn>
void ForEachLine(std::string_view text, Fn fn) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        // A last line without a newline is still delivered. Blank lines arrive too, and the field
        // count checks in the callers drop them.
        fn(text.substr(start, end - start));
        start = end + 1;
    }
}

bool InterfaceUp(const std::string& name) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool up = false;
    // The list can hold several entries for one interface, one per address, so one matching entry
    // that is up and running is enough.
    for (ifaddrs* a = list; a; a = a->ifa_next)
        if (a->ifa_name && name == a->ifa_name && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING))
            up = true;
    ::freeifaddrs(list);
    return up;
}

}  // namespace

std::vector<std::string> Reachability::DefaultRouteInterfaces(std::string_view v4, std::string_view v6) {
    std::vector<std::string> found;
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
    ForEachLine(v4, [&](std::string_view line) {
        auto f = Fields(line);
        if (f.size() < 8 || f[0] == "Iface") return;
        // Destination and mask both zero mean a route that matches every address, which is the
        // default route.
        if (AllZero(f[1]) && AllZero(f[7]) && Usable(f[0], f[3])) found.push_back(f[0]);
    });
    // Destination DestLen Source SourceLen NextHop Metric RefCnt Use Flags Iface
    ForEachLine(v6, [&](std::string_view line) {
        auto f = Fields(line);
        if (f.size() < 10) return;
        // Here a prefix length of "00" plays the part of the zero mask.
        if (AllZero(f[0]) && AllZero(f[1]) && Usable(f[9], f[8])) found.push_back(f[9]);
    });
    // An interface with both IPv4 and IPv6 default routes is listed twice.
    return found;
}

bool Reachability::IsCarrierInterface(std::string_view name) {
    for (std::string_view prefix : {"wwan", "rmnet", "ppp", "ccmni", "pdp"})
        if (name.substr(0, prefix.size()) == prefix) return true;
    return false;
}

void Reachability::SetOverride(std::optional<NetworkReachability> value) {
    Override() = value;
}

NetworkReachability Reachability::Current() {
    if (Override()) return *Override();
    if (auto env = EnvOverride()) return *env;
    bool carrier = false;
    for (const auto& iface :
         DefaultRouteInterfaces(ReadFile("/proc/net/route"), ReadFile("/proc/net/ipv6_route"))) {
        if (!InterfaceUp(iface)) continue;
        // The first working non-carrier interface settles the answer, while a carrier is only
        // remembered. With ppp0 listed before eth0 and both up, the result is still the local
        // network.
        if (!IsCarrierInterface(iface)) return NetworkReachability::ReachableViaLocalAreaNetwork;
        carrier = true;
    }
    return carrier ? NetworkReachability::ReachableViaCarrierDataNetwork : NetworkReachability::NotReachable;
}

}  // namespace carrom
