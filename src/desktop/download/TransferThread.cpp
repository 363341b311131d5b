/*
 * Moves one transfer onto a worker thread and its events back to the window. Start wraps each
 * handler in an event that copies its arguments into a closure, and Deliver queues that closure on
 * the window. Success, Failure and Error share ReportEnd, which lets one of them through.
 */
#include "desktop/download/TransferThread.h"

#include <QMetaObject>
#include <QObject>

#include <exception>
#include <utility>

TTransferThread::~TTransferThread() {
    // The transfer sees this flag through events.Cancel; the join then blocks until it returns.
    // Calls still queued are dropped by Qt when the window object goes.
    cancel_ = true;
    if (thread_.joinable())
        thread_.join();
}

void TTransferThread::Deliver(std::function<void()> call) {
    QMetaObject::invokeMethod(window_, std::move(call), Qt::QueuedConnection);
}

void TTransferThread::ReportEnd(const std::function<void(const std::string&)>& handler,
                                const std::string& text) {
    if (endReported_)
        return;
    endReported_ = true;
    Deliver([this, handler, text] {
        // The client has nothing left to do once it has reported the end.
        thread_.join();
        // Cleared before the handler, so Running is already false while the handler shows a
        // message.
        running_ = false;
        if (handler)
            handler(text);
    });
}

void TTransferThread::Start(std::function<void(const TTransferEvents&)> transfer,
                            TTransferEvents handlers) {
    running_ = true;
    TTransferEvents events;
    events.Cancel = &cancel_;
    // An empty handler is allowed: the HTTP window sets no Connected.
    events.Connected = [this, handler = handlers.Connected] {
        Deliver([handler] {
            if (handler)
                handler();
        });
    };
    events.PacketRecvd = [this, handler = handlers.PacketRecvd](std::int64_t received,
                                                                std::int64_t announced) {
        Deliver([handler, received, announced] {
            if (handler)
                handler(received, announced);
        });
    };
    events.Success = [this, handler = handlers.Success](const std::string& file) {
        ReportEnd(handler, file);
    };
    events.Failure = [this, handler = handlers.Failure](const std::string& reply) {
        ReportEnd(handler, reply);
    };
    events.Error = [this, handler = handlers.Error](const std::string& text) {
        ReportEnd(handler, text);
    };
    thread_ = std::thread([this, transfer = std::move(transfer), events = std::move(events)] {
        try {
            transfer(events);
        } catch (const std::exception& error) {
            // If the client reported an end before throwing, ReportEnd drops this one.
            events.Error(error.what());
        }
    });
}
