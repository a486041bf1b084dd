#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct TSetupField;

// What a save is checked against: the ports the gateway runs on and a probe of whether a
// listener could bind a port now.
struct TSetupRunning {
    int HttpPort = 0;
    int SnppPort = 0;
    std::function<bool(int Port)> CanListen;
};

// Reads a form field by name ("p11").
using TSetupFormReader = std::function<std::string(std::string_view Name)>;

// The first reason the form cannot be saved, naming the setting: "Invalid value in HttpPort:
// not a port from 1 to 65535". Integers must be decimal within 32 bits, texts storable, the
// administrator's name not empty, the two ports from 1 to 65535 and different, and a port
// that changes (SNPP's only when it is ticked) free to listen on now, so a save cannot leave
// a gateway that fails to start. Empty when every field would save.
std::optional<std::string> SetupFormProblem(const TSetupFormReader& Field, const TSetupRunning& Running);

// "Invalid value in GsmSmsc2: not stored": the file refused a write that passed the checks.
std::string SetupNotStored(std::string_view Key);

// The whole text as a decimal integer within 32 bits: "8080", "-1"; not "", "+1", " 1", "1x".
std::optional<int32_t> SetupDecimal(std::string_view Text);
