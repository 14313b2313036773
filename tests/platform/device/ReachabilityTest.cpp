/*
 * Checks how network state is derived from the text of the Linux routing tables, how interface
 * names are sorted into carrier and other, and how an override takes precedence. The table parser
 * takes its input as strings, so these cases do not depend on the machine's own network.
 */
#include "platform/device/Reachability.h"

#include <gtest/gtest.h>

namespace carrom {
namespace {

const char* kHeader = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(ReachabilityTest, FindsUsableDefaultRoutesInTheKernelTables) {
    struct Case {
        const char* name;
        std::string v4;
        std::string v6;
        std::vector<std::string> expected;
    };
    // A nonzero destination and mask make this a subnet route, which alone does not lead outside.
    // Table addresses are hexadecimal with their bytes reversed.
    const std::string lan = "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
    // A default route has an all-zero destination and mask, or prefix length 00 in the IPv6 table.
    // Flag bit 0001 means up, 0002 gateway and 0200 reject: 0003 is usable, 0002 is down, and 0201
    // is up but rejects traffic. The IPv6 table has no header line and puts the flags just before
    // the interface name.
    const Case cases[] = {
        {"ipv4 default",
         std::string(kHeader) + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n" + lan,
         "",
         {"eth0"}},
        {"only a local subnet", std::string(kHeader) + lan, "", {}},
        {"default route that is down",
         std::string(kHeader) + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n",
         "",
         {}},
        {"reject route",
         std::string(kHeader) + "eth0\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0\n",
         "",
         {}},
        {"ipv6 default; loopback reject route ignored",
         kHeader,
         "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
         "fd000000000000000000000000000001 "
         "00000400 00000002 00000000 00000003     wlan0\n"
         "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
         "00000000000000000000000000000000 "
         "ffffffff 00000001 00000000 00200200       lo\n",
         {"wlan0"}},
        {"ipv6 subnet only",
         kHeader,
         "fd000000000000000000000000000000 40 00000000000000000000000000000000 00 "
         "00000000000000000000000000000000 "
         "00000100 00000001 00000000 00000001     eth0\n",
         {}},
        {"both tables",
         std::string(kHeader) + "wwan0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n",
         "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
         "fd000000000000000000000000000001 "
         "00000400 00000002 00000000 00000003     eth1\n",
         {"wwan0", "eth1"}},
        {"empty or garbage", "garbage\n\n", "1 2 3\n", {}},
    };
    // Vectors compare in order, so IPv4 interfaces must come before IPv6 ones.
    for (const Case& c : cases)
        EXPECT_EQ(Reachability::DefaultRouteInterfaces(c.v4, c.v6), c.expected) << c.name;
}

TEST(ReachabilityTest, MobileInterfacesCountAsCarrierData) {
    // The name rmnet_data0 shows that more than digits may follow the known beginning.
    for (const char* name : {"wwan0", "rmnet_data0", "ppp0"})
        EXPECT_TRUE(Reachability::IsCarrierInterface(name));
    for (const char* name : {"eth0", "wlan0", "enp3s0"}) EXPECT_FALSE(Reachability::IsCarrierInterface(name));
}

TEST(ReachabilityTest, AnOverrideDecidesTheAnswer) {
    Reachability::SetOverride(NetworkReachability::NotReachable);
    EXPECT_FALSE(Reachability::IsReachable());
    Reachability::SetOverride(NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(Reachability::Current(), NetworkReachability::ReachableViaCarrierDataNetwork);
    // The override is shared by the whole process, so it is removed for later tests.
    Reachability::SetOverride(std::nullopt);
}

}  // namespace
}  // namespace carrom
