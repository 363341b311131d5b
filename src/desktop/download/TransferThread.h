#pragma once
// The client of a download window: runs the window's one transfer on a worker thread, so
// that the window repaints and its bar moves, and hands each event of the transfer to the
// window's own thread, in the order the client reported them.

#include "download/Transfer.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>

class QObject;

class TTransferThread {
  public:
    // The events are delivered through `window`'s event queue, as queued calls.
    explicit TTransferThread(QObject* window) : window_(window) {}
    // A window destroyed during a transfer (the program ending) cancels it and waits for
    // it, so that no event can reach a window that is gone.
    ~TTransferThread();
    TTransferThread(const TTransferThread&) = delete;
    TTransferThread& operator=(const TTransferThread&) = delete;

    // Runs `transfer` once with events that call `handlers` on the window's thread. An
    // exception that escapes the client ends the transfer as an Error with its text.
    void Start(std::function<void(const TTransferEvents&)> transfer, TTransferEvents handlers);
    // From Start until the handler of the transfer's end has been called.
    bool Running() const { return running_; }

  private:
    void Deliver(std::function<void()> call);
    // On the worker thread: the first end the client reports, and no other.
    void ReportEnd(const std::function<void(const std::string&)>& handler, const std::string& text);

    QObject* window_;
    std::thread thread_;
    std::atomic<bool> cancel_ = false;
    bool running_ = false;     // on the window's thread
    bool endReported_ = false; // on the worker thread
};
