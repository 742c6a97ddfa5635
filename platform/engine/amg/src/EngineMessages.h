// Codes of the messages the core itself reports (their texts are in the engine's message table).
#pragma once
#include <cstdint>

namespace amg_msg {
constexpr std::uint32_t kConfigBadLine = 0x80002001;      // %1 file, %2 line number, %3 line
constexpr std::uint32_t kConfigWriteFailed = 0x80002002;  // %1 file, %2 reason
constexpr std::uint32_t kConfigNoFolder = 0x80002003;     // %1 file
constexpr std::uint32_t kUnknownUnitType = 0x80002004;    // %1 type
constexpr std::uint32_t kUnitMismatch = 0x80002005;       // %1 unit, %2 type
constexpr std::uint32_t kUnknownUnitId = 0x80002006;      // %1 unit id
constexpr std::uint32_t kConfigNoSection = 0x80002007;    // %1 file, %2 line number, %3 setting's name
constexpr std::uint32_t kConfigCommonOnly = 0x80002008;   // %1 file, %2 line number, %3 setting's name
// %1 file, %2 line number, %3 setting's name, %4 value, %5 lowest, %6 highest, %7 what is used instead
constexpr std::uint32_t kConfigNotANumber = 0x80002009;
constexpr std::uint32_t kConfigNotAFile = 0x8000200a;  // %1 file, %2 where its name comes from, %3 what it is
// %1 file, %2 line number, %3 setting's name, %4 value
constexpr std::uint32_t kConfigUnknown = 0x8000200b;
// %1 file, %2 line number, %3 setting's name, %4 value, %5 the setting of a name near it
constexpr std::uint32_t kConfigUnknownNear = 0x8000200c;
// %1 file, %2 line number, %3 setting's name, %4 value, %5 line that gave it first, %6 its value there
constexpr std::uint32_t kConfigRepeated = 0x8000200d;
// %1 file, %2 line number, %3 setting's name, %4 value, %5 why it names no folder, %6 the folder used
constexpr std::uint32_t kConfigNotAFolder = 0x80002010;
}  // namespace amg_msg
