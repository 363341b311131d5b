#pragma once
// Real servers on 127.0.0.1 for the download tests: a Python script of this folder runs
// for the life of the object and is ended with it.

#include <string>
#include <sys/types.h>
#include <vector>

class TTestServer {
  public:
    // Starts `script` with `args` and returns once its port accepts connections; throws
    // std::runtime_error when it ends before or does not within WaitLimit.
    TTestServer(const std::string& script, const std::vector<std::string>& args);
    ~TTestServer();
    TTestServer(const TTestServer&) = delete;
    TTestServer& operator=(const TTestServer&) = delete;

    int Port() const { return port_; }

  private:
    void Stop();

    pid_t pid_ = -1;
    int input_ = -1; // the server ends when this closes, whatever happens to the test
    int port_ = 0;
};

// A port of 127.0.0.1 that refuses connections: bound while the object lives, never
// listening, so no other program can take it meanwhile.
class TClosedPort {
  public:
    TClosedPort();
    ~TClosedPort();
    TClosedPort(const TClosedPort&) = delete;
    TClosedPort& operator=(const TClosedPort&) = delete;

    int Port() const { return port_; }

  private:
    int socket_ = -1;
    int port_ = 0;
};
