"""Hostile servers for the download tests, on 127.0.0.1.

Usage: hostile_servers.py http
         /endless   200 without a length, then a body that never ends
         /silent    200 announcing 100000 bytes, then nothing, the connection kept open
       hostile_servers.py ftp ROOT DROP_AFTER
         serves ROOT read-only to anonymous log-ins (active mode), answers SIZE truly, and
         drops the data connection of every retrieval after DROP_AFTER bytes
       hostile_servers.py ftp-foreign ROOT
         serves ROOT read-only to anonymous log-ins, but opens each data connection of
         active mode from 127.0.0.2, another address than the one it listens on

Prints its port on a line of its own once it listens, and ends when its standard input
closes (so it cannot outlive the test that started it).
"""

import http.server
import logging
import os
import sys
import threading

STOP = threading.Event()


class HttpHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        if self.path == "/endless":
            self.end_headers()
            block = b"127.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET / HTTP/1.0\" 200 1\n" * 1000
            try:
                while not STOP.is_set():
                    self.wfile.write(block)
            except OSError:
                pass
        else:
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.flush()
            STOP.wait()


def http_server():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), HttpHandler)
    server.daemon_threads = True
    return server, server.server_address[1]


def ftp_server(root, handler):
    """Anonymous log-ins to ROOT, read-only, on the FTPHandler subclass `handler`."""
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.servers import FTPServer

    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(root, perm="elr")
    handler.authorizer = authorizer
    logging.basicConfig(level=logging.WARNING)
    server = FTPServer(("127.0.0.1", 0), handler)
    return server, server.socket.getsockname()[1]


def dropping_handler(drop_after):
    from pyftpdlib.handlers import DTPHandler, FTPHandler

    class DroppingDTP(DTPHandler):
        def send(self, data):
            left = drop_after - self.tot_bytes_sent
            if left <= 0:
                self.handle_close()
                return 0
            return super().send(data[:left])

    class Handler(FTPHandler):
        dtp_handler = DroppingDTP
        use_sendfile = False  # the file goes through DroppingDTP.send

    return Handler


def foreign_handler():
    from pyftpdlib.handlers import ActiveDTP, FTPHandler

    class ForeignActiveDTP(ActiveDTP):
        def connect_af_unspecified(self, addr, source_address=None):
            return super().connect_af_unspecified(addr, ("127.0.0.2", 0))

    class Handler(FTPHandler):
        active_dtp = ForeignActiveDTP

    return Handler


def main():
    if sys.argv[1] == "http":
        server, port = http_server()
    elif sys.argv[1] == "ftp":
        server, port = ftp_server(sys.argv[2], dropping_handler(int(sys.argv[3])))
    else:
        server, port = ftp_server(sys.argv[2], foreign_handler())
    print(port, flush=True)

    def end_with_stdin():
        sys.stdin.read()
        STOP.set()
        os._exit(0)

    threading.Thread(target=end_with_stdin, daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
