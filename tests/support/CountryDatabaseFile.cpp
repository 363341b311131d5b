/*
 * Builds in memory a small country database in the MaxMind DB layout from a list of test networks.
 * Each network's record is appended to a data section, and its address bits are walked through a
 * binary tree whose last record is set to that data's offset. Tree records hold provisional values
 * until all networks are in, since the final ones depend on the node count. The tree, 16 zero
 * bytes, the data, a marker and the metadata map are then joined in that order.
 */
#include "support/CountryDatabaseFile.h"

#include <arpa/inet.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace {

// The data section's types, as a control byte's three top bits name them; an extended type
// follows the control byte as its number less 7.
enum TDataType : int {
    Text = 2,
    Map = 7,
    Unsigned16 = 5,
    Unsigned32 = 6,
    Unsigned64 = 9,
    Array = 11
};

// The size is a byte count for text and numbers but a count of pairs for a map. A map of 2 gives 7
// << 5 | 2, the single byte 0xE2; an Unsigned64 of four bytes gives 0x04 0x02.
void Control(std::string& out, int type, std::size_t size) {
    // Sizes from 29 on would need further length bytes, which are not written here.
    if (size >= 29)
        throw std::invalid_argument("a test record too large");
    if (type <= 7) {
        out += static_cast<char>(type << 5 | static_cast<int>(size));
    } else {
        out += static_cast<char>(size);
        out += static_cast<char>(type - 7);
    }
}

void Put(std::string& out, std::string_view text) {
    Control(out, Text, text.size());
    out += text;
}

// Writes the value high byte first without leading zeros, so 0 becomes a control byte of size 0
// with nothing after it.
void Put(std::string& out, int type, std::uint64_t value) {
    std::string bytes;
    for (; value != 0; value >>= 8)
        bytes.insert(bytes.begin(), static_cast<char>(value & 0xFF));
    Control(out, type, bytes.size());
    out += bytes;
}

std::array<std::uint8_t, 16> AddressBits(const TTestNetwork& network, int& prefix) {
    std::array<std::uint8_t, 16> bits{};
    if (inet_pton(AF_INET, network.Address.c_str(), bits.data() + 12) == 1) {
        prefix = 96 + network.Prefix;
    } else if (inet_pton(AF_INET6, network.Address.c_str(), bits.data()) == 1) {
        prefix = network.Prefix;
    } else {
        throw std::invalid_argument("no address: " + network.Address);
    }
    return bits;
}

} // namespace

// A wider network must come before the narrower ones inside it, as setting its record drops
// whatever subtree hung there.
std::string CountryDatabaseBytes(const std::vector<TTestNetwork>& networks) {
    // The tree's records: a node's index, kNone, or a data offset from kData on.
    constexpr std::uint32_t kNone = 0xFFFFFFFF;
    constexpr std::uint32_t kData = 0x80000000;
    std::vector<std::array<std::uint32_t, 2>> nodes{{kNone, kNone}};
    std::string data;
    for (const TTestNetwork& network : networks) {
        const std::uint32_t offset = kData + static_cast<std::uint32_t>(data.size());
        if (network.Continent.empty()) {
            Control(data, Map, 1);
            Put(data, "country_code");
            Put(data, network.Country);
        } else {
            Control(data, Map, 2);
            Put(data, "continent");
            Control(data, Map, 1);
            Put(data, "code");
            Put(data, network.Continent);
            Put(data, "country");
            Control(data, Map, 1);
            Put(data, "iso_code");
            Put(data, network.Country);
        }
        int prefix = 0;
        const std::array<std::uint8_t, 16> bits = AddressBits(network, prefix);
        std::size_t node = 0;
        for (int depth = 0; depth < prefix; ++depth) {
            // Highest bit first: depth 100 takes byte 12 shifted right by 3, which is 1 for
            // 10.0.0.0.
            const int bit = bits[depth / 8] >> (7 - depth % 8) & 1;
            std::uint32_t& record = nodes[node][bit];
            if (depth == prefix - 1) {
                record = offset;
            } else {
                if (record == kNone || record >= kData) {
                    // A new node, both halves of which keep what the record held.
                    nodes.push_back({record, record});
                    // Indexed afresh because push_back may have moved the nodes and left `record`
                    // dangling.
                    nodes[node][bit] = static_cast<std::uint32_t>(nodes.size() - 1);
                }
                node = nodes[node][bit];
            }
        }
    }
    const auto count = static_cast<std::uint32_t>(nodes.size());
    std::string file;
    for (const auto& node : nodes)
        for (const std::uint32_t record : node) {
            // kNone is tested first because it also lies above kData. With 120 nodes, no data is
            // written as 120 and data offset 5 as 141.
            const std::uint32_t value = record == kNone   ? count
                                        : record >= kData ? count + 16 + (record - kData)
                                                          : record;
            for (int shift = 16; shift >= 0; shift -= 8)
                file += static_cast<char>(value >> shift & 0xFF);
        }
    file.append(16, '\0');
    file += data;
    file += "\xAB\xCD\xEFMaxMind.com";
    Control(file, Map, 9);
    Put(file, "binary_format_major_version");
    Put(file, Unsigned16, 2);
    Put(file, "binary_format_minor_version");
    Put(file, Unsigned16, 0);
    Put(file, "build_epoch");
    Put(file, Unsigned64, 1700000000);
    Put(file, "database_type");
    Put(file, "Test-Country");
    Put(file, "description");
    Control(file, Map, 0);
    Put(file, "ip_version");
    Put(file, Unsigned16, 6);
    Put(file, "languages");
    Control(file, Array, 0);
    Put(file, "node_count");
    Put(file, Unsigned32, count);
    Put(file, "record_size");
    Put(file, Unsigned16, 24);
    return file;
}
