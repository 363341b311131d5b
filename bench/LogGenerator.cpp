/*
 * Writes NCSA log lines until a byte target is met, drawing its choices from one generator seeded
 * by the caller. GenerateLog first fills pools of hosts, paths and referrers, then builds each
 * line from pool entries picked with a lean to the low indexes, or from a running number when no
 * key may repeat. Pools and lines share the generator, so adding, dropping or moving one draw
 * changes what comes after it.
 */
#include "LogGenerator.h"

#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Repeated entries are weights: a uniform draw gives html three times in sixteen. Statuses works
// alike, with 200 on six draws of thirteen.
constexpr const char* Extensions[] = {"html", "html", "html", "gif", "png", "jpg", "jpg", "css",
                                      "js",   "php",  "php",  "zip", "pdf", "ico", "txt", "xml"};
// The order sets the shares, since Skewed picks the agent: the first of these eleven gets about
// 45% of the picks.
constexpr const char* Agents[] = {
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0.0.0 Safari/537.36",
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:121.0) Gecko/20100101 Firefox/121.0",
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/17.1 Safari/605.1.15",
    "Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0",
    "Mozilla/5.0 (iPhone; CPU iPhone OS 17_1 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like "
    "Gecko) Version/17.1 Mobile/15E148 Safari/604.1",
    "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0.0.0 Mobile Safari/537.36",
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0.0.0 Safari/537.36 Edg/120.0.0.0",
    "Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)",
    "Mozilla/5.0 (compatible; bingbot/2.0; +http://www.bing.com/bingbot.htm)",
    "curl/8.4.0",
    "Wget/1.21.3"};
constexpr int Statuses[] = {200, 200, 200, 200, 200, 200, 304, 304, 404, 206, 301, 302, 500};

// Picks an index in [0, size) with a strong lean to the low ones, as web traffic has:
// a few hosts and pages take most of the hits.
std::size_t Skewed(std::mt19937& random, std::size_t size) {
    const double u = std::uniform_real_distribution<double>(0.0, 1.0)(random);
    // Cubing u crowds the results near zero: with size 50000, u = 0.5 gives 6250, so half the
    // draws land in the first eighth. The remainder keeps the index in range should rounding bring
    // the product up to size, which must not be zero.
    return static_cast<std::size_t>(static_cast<double>(size) * u * u * u) % size;
}

std::vector<std::string> MakeHosts(std::mt19937& random, std::size_t count) {
    std::vector<std::string> hosts;
    for (std::size_t i = 0; i < count; ++i)
        hosts.push_back(std::to_string(1 + random() % 223) + "." + std::to_string(random() % 256) +
                        "." + std::to_string(random() % 256) + "." +
                        std::to_string(1 + random() % 254));
    return hosts;
}

std::vector<std::string> MakePaths(std::mt19937& random, std::size_t count) {
    static constexpr const char* sections[] = {"blog", "docs", "images",   "static",
                                               "shop", "news", "download", "api"};
    // These hold the lowest indexes, so Skewed makes them the most requested: "/" alone gets about
    // 3.7% of the picks from 20000 paths.
    std::vector<std::string> paths{"/", "/index.html", "/favicon.ico", "/robots.txt"};
    while (paths.size() < count) {
        std::string path = "/";
        path += sections[random() % std::size(sections)];
        path += "/item" + std::to_string(random() % 100000);
        path += ".";
        path += Extensions[random() % std::size(Extensions)];
        if (random() % 8 == 0)
            path += "?id=" + std::to_string(random() % 1000);
        paths.push_back(path);
    }
    return paths;
}

} // namespace

void GenerateLog(const std::string& path, std::uint64_t bytes, TGeneratedFormat format,
                 std::uint32_t seed, TGeneratedKeys keys) {
    // Binary mode keeps a newline one byte on Windows too, so that `written` agrees with what
    // lands in the file.
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        throw std::runtime_error("cannot write " + path);
    std::mt19937 random(seed);
    const std::vector<std::string> hosts = MakeHosts(random, 50000);
    const std::vector<std::string> paths = MakePaths(random, 20000);
    std::vector<std::string> referrers{"-"};
    for (int i = 0; i < 2000; ++i)
        referrers.push_back("https://www.example" + std::to_string(i % 50) + ".com/page" +
                            std::to_string(i));
    std::uint64_t written = 0;
    std::uint64_t distinct = 0; // lines with keys of their own so far
    long second = 0;
    char line[1024];
    std::string host, request, referrer, agent;
    // Tested before each line, so the last line may run past `bytes`, and a target of zero gives
    // an empty file.
    while (written < bytes) {
        second += random() % 3 == 0; // about 45,000 lines a day
        // Each month has 28 days here, so that no date is invalid: second 2419200 falls on 1 Feb,
        // and after twelve such months the dates return to 1 Jan 2024.
        const long day = 1 + second / 86400 % 28;
        const int status = Statuses[random() % std::size(Statuses)];
        const std::string size = status == 304 ? "-" : std::to_string(200 + random() % 60000);
        const bool flood =
            keys == TGeneratedKeys::Distinct ||
            (keys == TGeneratedKeys::Mixed && written >= bytes / 3 && written < bytes / 3 * 2);
        if (flood) {
            // Addresses, paths, referrers and agents made from the line's number, as a
            // scanner or a flood sends them: none comes twice.
            const std::uint64_t n = ++distinct;
            host = std::to_string(10 + n / 16777216 % 200) + "." + std::to_string(n / 65536 % 256) +
                   "." + std::to_string(n / 256 % 256) + "." + std::to_string(n % 256);
            // The product only scatters the directory names; the id is what keeps the paths apart.
            request = "/wp-content/plugins/x" + std::to_string(n * 2654435761u % 1000000007) +
                      "/admin.php?id=" + std::to_string(n);
            referrer = "http://spam" + std::to_string(n) + ".example/landing";
            agent = "Mozilla/5.0 (compatible; Scanner/" + std::to_string(n) +
                    "; +http://scan.example/bot)";
        } else {
            host = hosts[Skewed(random, hosts.size())];
            request = paths[Skewed(random, paths.size())];
            referrer = referrers[Skewed(random, referrers.size())];
            agent = Agents[Skewed(random, std::size(Agents))];
        }
        // These lines are far too long for `line`, so they are built in a string, in the combined
        // layout whatever `format` says.
        if (keys == TGeneratedKeys::Long) {
            const std::string head = host + " - - [01/Jan/2024:00:00:00 +0000] \"GET " + request +
                                     " HTTP/1.1\" 200 " + size + " \"-\" \"";
            std::string text = head;
            // Leaves two bytes for the closing quote and the newline, which makes the line exactly
            // LongLineBytes long.
            text.resize(LongLineBytes - 2, 'a');
            text += "\"\n";
            std::fwrite(text.data(), 1, text.size(), out);
            written += text.size();
            continue;
        }
        // snprintf returns the length the whole text needs even when it cuts it, so n is a valid
        // offset only while the line fits the buffer. Longer paths or agents need a larger one.
        int n = std::snprintf(
            line, sizeof line,
            "%s - - [%02ld/%s/2024:%02ld:%02ld:%02ld +0000] \"GET %s HTTP/1.1\" %d %s",
            host.c_str(), day, Months[second / (86400 * 28) % 12], second / 3600 % 24,
            second / 60 % 60, second % 60, request.c_str(), status, size.c_str());
        if (format == TGeneratedFormat::Combined)
            n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n),
                               " \"%s\" \"%s\"", referrer.c_str(), agent.c_str());
        line[n++] = '\n';
        std::fwrite(line, 1, static_cast<std::size_t>(n), out);
        written += static_cast<std::uint64_t>(n);
    }
    std::fclose(out);
}
