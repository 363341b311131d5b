#pragma once
// The browser, system and robot families a user agent names.

#include <string_view>

// Browser, system and robot families of a user agent; a robot has no browser or system.
struct TAgentFamily {
    std::string_view Browser;
    std::string_view System;
    std::string_view Robot;
};
TAgentFamily ClassifyAgent(std::string_view agent);
