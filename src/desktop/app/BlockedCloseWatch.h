#pragma once
// The window system's request to close the main window while a modal window blocks it:
// Qt drops such a request, so that the close box would do nothing during an analysis. On
// X11 the request is seen among the native events and handed to the window, queued.

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <functional>

class QWidget;

class TBlockedCloseWatch : public QAbstractNativeEventFilter {
  public:
    // Watches while it exists; `closeAsked` runs on the window's thread.
    TBlockedCloseWatch(QWidget& window, std::function<void()> closeAsked);
    ~TBlockedCloseWatch() override;
    TBlockedCloseWatch(const TBlockedCloseWatch&) = delete;
    TBlockedCloseWatch& operator=(const TBlockedCloseWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    QWidget& window_;
    std::function<void()> closeAsked_;
    // WM_PROTOCOLS and WM_DELETE_WINDOW of the X server; 0 when there is none.
    std::uint32_t protocols_ = 0;
    std::uint32_t deleteWindow_ = 0;
};
