/*
 * Picks the window manager's close request for one window out of the native X11 events and passes
 * it on while a modal window is up. The constructor looks up the two atoms that identify the
 * request and installs the filter; without X11 neither happens, and the object stays idle.
 */
#include "desktop/app/BlockedCloseWatch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace {

std::uint32_t InternAtom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    // The reply is allocated by xcb with malloc, so it must be released with free.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : 0;
}

} // namespace

TBlockedCloseWatch::TBlockedCloseWatch(QWidget& window, std::function<void()> closeAsked)
    : window_(window), closeAsked_(std::move(closeAsked)) {
    // Another window system, or none (offscreen), has no such requests to watch.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* const connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr)
        return;
    protocols_ = InternAtom(connection, "WM_PROTOCOLS");
    deleteWindow_ = InternAtom(connection, "WM_DELETE_WINDOW");
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TBlockedCloseWatch::~TBlockedCloseWatch() {
    // The application object may already be gone when the watch is destroyed.
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TBlockedCloseWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || deleteWindow_ == 0)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client, as close requests are: 0xA1 without it is
    // 0x21, a client message.
    if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* request = static_cast<const xcb_client_message_event_t*>(message);
    // Without a modal window Qt delivers the request itself, and passing it on would ask twice.
    // The created test comes before winId(), which would otherwise create the native window.
    if (request->format != 32 || request->type != protocols_ ||
        request->data.data32[0] != deleteWindow_ || QGuiApplication::modalWindow() == nullptr ||
        !window_.testAttribute(Qt::WA_WState_Created) || request->window != window_.winId())
        return false;
    // Queued, so that the callback runs after the native event has been dealt with.
    QMetaObject::invokeMethod(&window_, closeAsked_, Qt::QueuedConnection);
    return false; // Qt goes on, and drops it as before
}
