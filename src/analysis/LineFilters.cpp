/*
 * Decides which clients' lines a run leaves out, by host or by robot agent, and shortens client
 * addresses to their network. ReadAddress turns addresses into one 16-byte form, so an IPv4
 * address and its IPv6-mapped spelling compare alike. TakeItem sorts the items of a host list into
 * networks, names and suffixes; the THostFilter constructor and UnreadableHostItem both use it, so
 * an item the one passes over is an item the other can report. CutAddressesIn finds the addresses
 * within a text and hands them to CutAddress.
 */
#include "analysis/LineFilters.h"

#include "analysis/AgentFamilies.h"
#include "analysis/HeldKey.h"
#include "core/SameText.h"

#include <algorithm>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace {

using TAddress = std::array<std::uint8_t, 16>;

// The bytes of an address as a log or an item writes it, IPv4 mapped into IPv6; none for
// any other text.
std::optional<TAddress> ReadAddress(std::string_view text) {
    if (text.size() > 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    // inet_pton needs a terminated string, which a view need not be. The zeroed buffer and the
    // size test below leave at least one zero after the copied bytes.
    char copy[INET6_ADDRSTRLEN] = {};
    if (text.empty() || text.size() >= sizeof copy)
        return std::nullopt;
    std::memcpy(copy, text.data(), text.size());
    TAddress address{};
    in_addr v4{};
    if (inet_pton(AF_INET, copy, &v4) == 1) {
        address[10] = address[11] = 0xff;
        std::memcpy(address.data() + 12, &v4, 4);
        return address;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, copy, &v6) == 1) {
        std::memcpy(address.data(), &v6, 16);
        return address;
    }
    return std::nullopt;
}

bool MapsIpv4(const TAddress& address) {
    return std::all_of(address.begin(), address.begin() + 10,
                       [](auto byte) { return byte == 0; }) &&
           address[10] == 0xff && address[11] == 0xff;
}

// Whether the first `bits` bits of `a` and `b` are the same.
bool SamePrefix(const TAddress& a, const TAddress& b, unsigned bits) {
    // With 20 bits, two whole bytes are compared, then the third under the mask 0xf0. With 128
    // bits nothing is left over, and the return below keeps a[16], past the end, from being read.
    const unsigned whole = bits / 8;
    if (!std::equal(a.begin(), a.begin() + whole, b.begin()))
        return false;
    const unsigned rest = bits % 8;
    if (rest == 0)
        return true;
    const auto mask = static_cast<std::uint8_t>(0xff << (8 - rest));
    return (a[whole] & mask) == (b[whole] & mask);
}

// A host name: labels of letters, digits, "-" and "_" between dots, not digits and dots
// alone (an address that cannot be read).
bool IsHostName(std::string_view text) {
    if (text.empty() || text.size() > 253 || text.front() == '.' || text.back() == '.' ||
        text.find("..") != std::string_view::npos)
        return false;
    bool other = false;
    for (const char c : text) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit && c != '.' && c != '-' && c != '_' && !(c >= 'a' && c <= 'z') &&
            !(c >= 'A' && c <= 'Z'))
            return false;
        other = other || (!digit && c != '.');
    }
    return other;
}

// What one item names, sorted into the lists of a filter; false when it cannot be read.
struct TItems {
    // The prefix length counts over all 16 bytes, 0 to 128, for IPv4 too.
    std::vector<std::pair<TAddress, unsigned>> Networks;
    std::vector<std::string> Names;
    std::vector<std::string> Suffixes;
};

// The kinds are tried in a fixed order: network, address, "*." pattern, name. An item that fails
// leaves `items` unchanged.
bool TakeItem(std::string_view item, TItems& items) {
    if (const std::size_t slash = item.find('/'); slash != std::string_view::npos) {
        const std::optional<TAddress> address = ReadAddress(item.substr(0, slash));
        const std::string_view bits = item.substr(slash + 1);
        // One to three digits and nothing else, so std::stoul below can neither throw nor
        // overflow.
        if (!address || bits.empty() || bits.size() > 3 ||
            !std::all_of(bits.begin(), bits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        const bool v4 = MapsIpv4(*address) && item.find(':') == std::string_view::npos;
        const unsigned number = static_cast<unsigned>(std::stoul(std::string(bits)));
        if (number > (v4 ? 32u : 128u))
            return false;
        items.Networks.emplace_back(*address, v4 ? number + 96 : number);
        return true;
    }
    if (const std::optional<TAddress> address = ReadAddress(item)) {
        items.Networks.emplace_back(*address, 128);
        return true;
    }
    if (item.starts_with("*.") && IsHostName(item.substr(2))) {
        // Only the "*" is dropped. The dot that stays keeps "*.example.com" from matching
        // "badexample.com".
        items.Suffixes.push_back(FoldedText(item.substr(1)));
        return true;
    }
    if (IsHostName(item)) {
        items.Names.push_back(FoldedText(item));
        return true;
    }
    return false;
}

} // namespace

std::vector<std::string> HostListItems(std::string_view text) {
    std::vector<std::string> items;
    std::size_t pos = 0;
    constexpr std::string_view separators = " \t\r\n,;";
    while ((pos = text.find_first_not_of(separators, pos)) != std::string_view::npos) {
        // After the last item no separator is found and npos is brought down to the text's size.
        // Separators in a row yield no empty items.
        const std::size_t end = std::min(text.find_first_of(separators, pos), text.size());
        items.emplace_back(text.substr(pos, end - pos));
        pos = end;
    }
    return items;
}

std::string HostListText(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : " ") + item;
    return text;
}

THostFilter::THostFilter(const std::vector<std::string>& items) {
    TItems taken;
    for (const std::string& item : items)
        TakeItem(item, taken);
    for (const auto& [address, bits] : taken.Networks)
        networks_.push_back({address, bits});
    names_ = std::move(taken.Names);
    suffixes_ = std::move(taken.Suffixes);
}

bool THostFilter::Names(std::string_view host) const {
    // A host that reads as an address is settled by the networks alone. Nothing is missed by that:
    // TakeItem tries an item as an address first, so no entry of names_ reads as one.
    if (!networks_.empty())
        if (const std::optional<TAddress> address = ReadAddress(host))
            return std::any_of(networks_.begin(), networks_.end(), [&](const TNetwork& network) {
                return SamePrefix(*address, network.Bytes, network.Bits);
            });
    for (const std::string& name : names_)
        if (SameText(host, name))
            return true;
    // The host must be longer than the suffix, so that something stands before the dot; this also
    // keeps the subtraction from wrapping.
    for (const std::string& suffix : suffixes_)
        if (host.size() > suffix.size() &&
            SameText(host.substr(host.size() - suffix.size()), suffix))
            return true;
    return false;
}

// A table of 512 slots, each holding the agent last hashed to it. Two agents that share a slot
// replace each other, which costs another ClassifyAgent but never a wrong answer, as the full text
// is compared. Calls change known_ and held_, so threads must not use one object at the same time.
bool TRobotTest::Robot(std::string_view agent) {
    if (agent.empty())
        return false;
    // Must come before the slot is picked: the remainder by an empty table's size would divide by
    // zero.
    if (known_.empty())
        known_.resize(512);
    TKnown& known = known_[std::hash<std::string_view>()(agent) % known_.size()];
    if (!known.Set || known.Agent != agent) {
        known.Agent.assign(agent);
        known.Robot = !ClassifyAgent(HeldText(HeldKey(agent, held_))).Robot.empty();
        known.Set = true;
    }
    return known.Robot;
}

std::optional<std::string> UnreadableHostItem(const std::vector<std::string>& items) {
    TItems taken;
    for (const std::string& item : items)
        if (!TakeItem(item, taken))
            return item;
    return std::nullopt;
}

// The result views either `host` or `cut`, so both must outlive it, and the next call with the
// same `cut` may overwrite it.
std::string_view CutAddress(std::string_view host, std::string& cut) {
    std::optional<TAddress> address = ReadAddress(host);
    if (!address)
        return host;
    char text[INET6_ADDRSTRLEN] = {};
    if (MapsIpv4(*address)) {
        (*address)[15] = 0;
        // As it was written: an IPv4 address, or one that IPv6 maps.
        const bool v6 = host.find(':') != std::string_view::npos;
        // The IPv4 form is written from the last four bytes alone, the IPv6 form from all sixteen.
        inet_ntop(v6 ? AF_INET6 : AF_INET, v6 ? address->data() : address->data() + 12, text,
                  sizeof text);
    } else {
        // The first six bytes are the 48 bits kept.
        std::fill(address->begin() + 6, address->end(), std::uint8_t{0});
        inet_ntop(AF_INET6, address->data(), text, sizeof text);
    }
    const bool brackets = host.front() == '[';
    cut.assign(brackets ? "[" : "").append(text).append(brackets ? "]" : "");
    return cut;
}

std::string CutAddressesIn(std::string_view text) {
    // An address is a run of hexadecimal digits, ":" and "." (and its brackets, which stay).
    const auto inAddress = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
               c == ':' || c == '.';
    };
    std::string out;
    std::string cut;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!inAddress(text[pos])) {
            out += text[pos++];
            continue;
        }
        std::size_t end = pos;
        while (end < text.size() && inAddress(text[end]))
            ++end;
        // A dot or colon that ends a sentence or a field is not of the address, unless the
        // run is one with them ("2001:db8::").
        std::size_t last = end;
        while (!ReadAddress(text.substr(pos, last - pos)) && last > pos &&
               (text[last - 1] == '.' || text[last - 1] == ':'))
            --last;
        // No shorter run read either, so the whole run is taken again and CutAddress gives it back
        // as it is, as with the "face" of an ordinary word.
        if (!ReadAddress(text.substr(pos, last - pos)))
            last = end;
        const std::string_view run = text.substr(pos, last - pos);
        out += CutAddress(run, cut);
        out += text.substr(last, end - last);
        // `end` is past `pos` here, since the character at `pos` belongs to the run, so the loop
        // moves on.
        pos = end;
    }
    return out;
}

std::string FiltersText(const TLineFilters& filters) {
    std::string text;
    // The option is repeated for each host, with a blank before every part but the first.
    for (const std::string& host : filters.ExcludedHosts)
        text += (text.empty() ? "" : " ") + std::string("--exclude-host ") + host;
    if (filters.IgnoreRobots)
        text += text.empty() ? "--ignore-robots" : " --ignore-robots";
    if (filters.Anonymize)
        text += text.empty() ? "--anonymize" : " --anonymize";
    return text.empty() ? "no filters" : text;
}
