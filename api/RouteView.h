#pragma once
#include <optional>
#include <string>
#include <vector>

class TRouteTable;

// One route as the API shows it, read from its phone's published fields.
struct TRouteView {
    int Route = 1;
    bool Enabled = false;
    bool Connected = false; // the phone's port is open and start-up made it the route's
    std::string Prefixes;   // "7902,7910"
    std::string Phone;      // the model, as the phone names itself
    std::string Operator;   // the network code
    std::string Signal;     // as the state page shows them
    std::string Battery;
    std::string LastError;  // UTF-8
    std::string Device{};   // the phone's port: "COM1"; empty for a disabled route
};

std::vector<TRouteView> RouteViews(const TRouteTable& Routes);

// The leading number of a phone's reading ("-83 dBm" gives -83); none without one.
std::optional<double> ReadingNumber(const std::string& Text);
