#pragma once
// Reachability: whether the device has a way to the internet, judged locally and cheaply
// from the routing table (a default route through an interface that is up) — no packet is
// sent. Having a route is not proof that a server answers; callers still handle failures.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace carrom {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Reachability {
public:
    static NetworkReachability Current();
    static bool IsReachable() { return Current() != NetworkReachability::NotReachable; }

    // Forces the answer (tests, and CARROM_REACHABILITY=none|lan|carrier for runs by hand).
    static void SetOverride(std::optional<NetworkReachability> value);

    // The interfaces of the usable default routes in /proc/net/route and /proc/net/ipv6_route
    // texts, in order. Loopback and reject routes do not count.
    static std::vector<std::string> DefaultRouteInterfaces(std::string_view ipv4Routes,
                                                           std::string_view ipv6Routes);
    // Mobile-data interfaces by their usual kernel names (wwan0, rmnet_data0, ppp0, ...).
    static bool IsCarrierInterface(std::string_view name);
};

}  // namespace carrom
