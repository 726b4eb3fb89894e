#pragma once
// Program-wide names. Plain C++ so that every layer, the platform layer included, can use them.

namespace orvane {

inline constexpr const char* APP_VERSION = "1.1.0.3";
inline constexpr const char* APP_NAME = "de_ridero_rezuziz_adizov";
inline constexpr const char* APPUSERMODELID = "re_vidod.de_ridero_rezuziz_adizov";
inline constexpr const char* CONFIG_NAME = "de_ridero_rezuziz_adizov_config.json";

// What a row, or a part of one, shows when there is no value to show.
inline constexpr const char* NO_VALUE = "\u2014";

// The sun-and-moon calculator is our own code, so it is always there. The no-result path of
// the rows stays for a build that leaves it out.
inline constexpr bool SUNMOON_OK = true;

} // namespace orvane
