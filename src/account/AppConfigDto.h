#pragma once
// AppConfigDto: the app configuration fetched at boot; SessionStatusDto: whether the
// account is in use on another device.
#include <cstdint>
#include <string>

#include "platform/net/Json.h"

namespace carrom {

struct AppConfigDto {
    std::string minVersion;  // lowest app version allowed to run
    std::string storeUrl;
    std::string apkUrl;
    std::int64_t apkSizeBytes = 0;
    std::string apkSha256;  // hexadecimal
    bool maintenanceMode = false;
    std::string maintenanceMessage;
    std::int32_t minBalanceAfterWithdraw = 0;  // spendable coins a withdrawal must leave
};

struct SessionStatusDto {
    bool blocked = false;
};

CARROM_JSON_RECORD(AppConfigDto, minVersion, storeUrl, apkUrl, apkSizeBytes, apkSha256, maintenanceMode,
                   maintenanceMessage, minBalanceAfterWithdraw)
CARROM_JSON_RECORD(SessionStatusDto, blocked)

}  // namespace carrom
