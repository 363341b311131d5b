#pragma once
// The browser, system and robot families a user agent names.

#include <string>
#include <string_view>

// Browser, system and robot families of a user agent; a robot has no browser or system.
struct TAgentFamily {
    std::string_view Browser;
    std::string_view System;
    std::string_view Robot;
};
TAgentFamily ClassifyAgent(std::string_view agent);

// The browser and system of an agent (its family, ClassifyAgent) with their versions as the
// agent gives them: the browser's major version ("Firefox 121", "Chrome 120", "Internet
// Explorer 11"), the system's version as its family names it ("Windows 10" for Windows NT 10.0,
// "Windows 7" for NT 6.1, "Android 14", "macOS 10.15", "iOS 17.1"). A family whose agent gives
// no version that reads is named alone ("Firefox", "Linux"). A robot has neither.
struct TAgentVersions {
    std::string Browser;
    std::string System;
};
TAgentVersions AgentVersions(std::string_view agent, const TAgentFamily& family);
