#include "TestServer.h"

#include "support/Deadline.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

extern char** environ;

namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool Accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port);
    const bool accepted =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return accepted;
}

// The first line the server prints: its port; 0 when it prints none.
int ReadPort(int fd, const TDeadline& deadline) {
    std::string line;
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        if (deadline.Passed()) {
            deadline.Fail();
            return 0;
        }
        if (poll(&wait, 1, deadline.MillisecondsLeft()) <= 0)
            continue;
        char c;
        if (read(fd, &c, 1) != 1)
            return 0;
        if (c == '\n')
            return static_cast<int>(std::strtol(line.c_str(), nullptr, 10));
        line += c;
    }
}

} // namespace

TTestServer::TTestServer(const std::string& script, const std::vector<std::string>& args) {
    int input[2];
    int output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<std::string> words = {QUORVANE_PYTHON,
                                      std::string(QUORVANE_TEST_SERVERS) + "/" + script};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    input_ = input[1];
    if (spawned != 0) {
        close(output[0]);
        close(input_);
        throw std::runtime_error("cannot start " + words[0]);
    }
    const TDeadline deadline(script + " to accept connections");
    port_ = ReadPort(output[0], deadline);
    close(output[0]);
    if (port_ == 0 || !WaitUntil(deadline, [this] { return Accepts(port_); })) {
        Stop();
        throw std::runtime_error("the test server " + script + " did not start");
    }
}

TTestServer::~TTestServer() {
    Stop();
}

void TTestServer::Stop() {
    close(input_);
    kill(pid_, SIGTERM);
    WaitForChild(pid_, TDeadline("the test server to end"));
}

TClosedPort::TClosedPort() {
    socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot reserve a port");
    port_ = ntohs(address.sin_port);
}

TClosedPort::~TClosedPort() {
    close(socket_);
}
