#pragma once
// The filters of a run's lines (TLineFilters, core/Unit_Util.h): the hosts left out
// (--exclude-host, "ExcludeHosts"), the hits of robots left out (--ignore-robots,
// "IgnoreRobots"), and the clients' addresses cut before anything of them is counted or kept
// (--anonymize, "Anonymize").

#include "core/Unit_Util.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The items of a list of hosts as the "ExcludeHosts" setting and the Options dialog hold it:
// separated by blanks, commas, semicolons or line breaks.
std::vector<std::string> HostListItems(std::string_view text);
// The items as the setting stores them, one blank between two.
std::string HostListText(const std::vector<std::string>& items);

// The hosts that a list of items names. An item is an IPv4 or IPv6 address (IPv6 in brackets
// or not), a network of either as ADDRESS/BITS (the bits past the prefix ignored), a host
// name, compared without regard to letter case, or "*." and a name: every name that ends
// with "." and that name, but not the name itself. An address written as a name matches no
// network: hosts are not looked up.
class THostFilter {
  public:
    THostFilter() = default;
    // Items that cannot be read (UnreadableHostItem) are passed over.
    explicit THostFilter(const std::vector<std::string>& items);

    bool Empty() const { return networks_.empty() && names_.empty() && suffixes_.empty(); }
    // Whether `host`, as a log writes the client, is one of the hosts named.
    bool Names(std::string_view host) const;

  private:
    struct TNetwork {
        std::array<std::uint8_t, 16> Bytes{}; // IPv4 as IPv6 maps it (::ffff:a.b.c.d)
        unsigned Bits = 0;
    };
    std::vector<TNetwork> networks_;
    std::vector<std::string> names_;    // in lower case
    std::vector<std::string> suffixes_; // ".example.com", in lower case
};

// Whether an agent is of a robot (ClassifyAgent, of the agent as the tables hold it), the
// agents met last kept: most lines share their agent with many others.
class TRobotTest {
  public:
    bool Robot(std::string_view agent);

  private:
    struct TKnown {
        std::string Agent;
        bool Robot = false;
        bool Set = false;
    };
    std::vector<TKnown> known_; // made at the first agent
    std::string held_;
};

// The first item of `items` that names no host, none when each does.
std::optional<std::string> UnreadableHostItem(const std::vector<std::string>& items);

// `host` cut to its network: an IPv4 address to its /24 ("192.0.2.77" gives "192.0.2.0"), an
// IPv6 address to its /48 ("2001:db8:1:2::5" gives "2001:db8:1::"; one that maps an IPv4
// address to the /24 of that), held in `cut`; anything else (a name) as it is.
std::string_view CutAddress(std::string_view host, std::string& cut);
// `text` with every address in it cut so: the text of a line left out.
std::string CutAddressesIn(std::string_view text);

// What the filters of a run are, as its messages name them: "--exclude-host 10.0.0.0/8
// --ignore-robots --anonymize", "no filters" for none.
std::string FiltersText(const TLineFilters& filters);
