#pragma once
// Records exchanged with the auth service and with the game server's account paths; JSON
// keys are the field names.
#include <cstdint>
#include <string>

#include "platform/net/Json.h"

namespace carrom {

struct UserMeta {
    std::string username;
};

struct UserObj {
    std::string email;
    std::string phone;  // the auth service reports it without "+"
    UserMeta user_metadata;
};

// The auth service's session.
struct AuthResponse {
    std::string access_token;
    std::string refresh_token;
    std::int32_t expires_in = 0;  // seconds
    UserObj user;
};

struct RefreshPayload {
    std::string refresh_token;
};

struct ErrorResponse {
    std::string msg;
    std::string message;
    std::string error;
};

struct PhoneAuthPayload {
    std::string phone;
    std::string password;
};

// A password sign-in by e-mail.
struct SignInPayload {
    std::string email;
    std::string password;
};

struct VerifyOtpPayload {
    std::string phone;
    std::string token;  // the SMS code
    std::string type;
};

struct ResendOtpPayload {
    std::string phone;
    std::string type;
};

struct ChangePasswordPayload {
    std::string password;
    std::string current_password;
};

struct UsernamePayload {
    std::string username;
    std::string referralCode;
};

struct PhoneRegisteredResponse {
    bool registered = false;
};

struct AvailabilityResponse {
    bool available = false;
    std::string error;
};

CARROM_JSON_RECORD(UserMeta, username)
CARROM_JSON_RECORD(UserObj, email, phone, user_metadata)
CARROM_JSON_RECORD(AuthResponse, access_token, refresh_token, expires_in, user)
CARROM_JSON_RECORD(RefreshPayload, refresh_token)
CARROM_JSON_RECORD(ErrorResponse, msg, message, error)
CARROM_JSON_RECORD(PhoneAuthPayload, phone, password)
CARROM_JSON_RECORD(SignInPayload, email, password)
CARROM_JSON_RECORD(VerifyOtpPayload, phone, token, type)
CARROM_JSON_RECORD(ResendOtpPayload, phone, type)
CARROM_JSON_RECORD(ChangePasswordPayload, password, current_password)
CARROM_JSON_RECORD(UsernamePayload, username, referralCode)
CARROM_JSON_RECORD(PhoneRegisteredResponse, registered)
CARROM_JSON_RECORD(AvailabilityResponse, available, error)

}  // namespace carrom
