#pragma once
// What a transfer reported, in order, for the client tests.

#include "download/Transfer.h"

#include <string>
#include <vector>

struct TTransferRecorder {
    std::vector<std::string> Log; // "connected", "success FILE", "failure REPLY", "error"
    std::int64_t Received = 0;    // the last figures of PacketRecvd
    std::int64_t Announced = 0;
    std::vector<std::int64_t> AllAnnounced;

    TTransferEvents Events() {
        TTransferEvents events;
        events.Connected = [this] { Log.push_back("connected"); };
        events.PacketRecvd = [this](std::int64_t received, std::int64_t announced) {
            Received = received;
            Announced = announced;
            AllAnnounced.push_back(announced);
        };
        events.Success = [this](const std::string& file) { Log.push_back("success " + file); };
        events.Failure = [this](const std::string& reply) { Log.push_back("failure " + reply); };
        events.Error = [this](const std::string&) { Log.push_back("error"); };
        return events;
    }
};
