#include "LogGenerator.h"

#include <cstdio>
#include <random>
#include <stdexcept>

namespace {

constexpr const char* Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* Paths[] = {"/",          "/index.html",       "/images/logo.gif",
                                 "/css/s.css", "/download/app.zip", "/blog/post.php?id=42",
                                 "/docs/",     "/favicon.ico",      "/api/v1/items?page=3",
                                 "/a/b/c.jpg"};
constexpr const char* Agents[] = {
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0 Safari/537.36",
    "Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0",
    "Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)", "curl/8.4.0"};
constexpr int Statuses[] = {200, 200, 200, 200, 304, 404, 206, 301, 500};

} // namespace

void GenerateCombinedLog(const std::string& path, std::uint64_t bytes, std::uint32_t seed) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        throw std::runtime_error("cannot write " + path);
    std::mt19937 random(seed);
    std::uint64_t written = 0;
    long second = 0;
    char line[1024];
    while (written < bytes) {
        second += random() % 3;
        const long day = 1 + second / 86400 % 28;
        const int status = Statuses[random() % std::size(Statuses)];
        const int n = std::snprintf(
            line, sizeof line,
            "10.%u.%u.%u - - [%02ld/%s/2024:%02ld:%02ld:%02ld +0000] \"GET %s HTTP/1.1\" %d %s "
            "\"https://www.example.com/\" \"%s\"\n",
            static_cast<unsigned>(random() % 256), static_cast<unsigned>(random() % 256),
            static_cast<unsigned>(random() % 256), day, Months[second / (86400 * 28) % 12],
            second / 3600 % 24, second / 60 % 60, second % 60, Paths[random() % std::size(Paths)],
            status, status == 304 ? "-" : std::to_string(random() % 100000).c_str(),
            Agents[random() % std::size(Agents)]);
        std::fwrite(line, 1, static_cast<std::size_t>(n), out);
        written += static_cast<std::uint64_t>(n);
    }
    std::fclose(out);
}
