"""Hostile servers for the download tests, on 127.0.0.1.

Usage: hostile_servers.py http
         /endless   200 without a length, then a body that never ends
         /silent    200 announcing 100000 bytes, then nothing, the connection kept open
       hostile_servers.py ftp ROOT DROP_AFTER
         serves ROOT read-only to anonymous log-ins (active mode), answers SIZE truly, and
         drops the data connection of every retrieval after DROP_AFTER bytes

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


def ftp_server(root, drop_after):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import DTPHandler, FTPHandler
    from pyftpdlib.servers import FTPServer

    class DroppingDTP(DTPHandler):
        def send(self, data):
            left = drop_after - self.tot_bytes_sent
            if left <= 0:
                self.handle_close()
                return 0
            return super().send(data[:left])

    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(root, perm="elr")

    class Handler(FTPHandler):
        dtp_handler = DroppingDTP
        use_sendfile = False  # the file goes through DroppingDTP.send

    Handler.authorizer = authorizer
    logging.basicConfig(level=logging.WARNING)
    server = FTPServer(("127.0.0.1", 0), Handler)
    return server, server.socket.getsockname()[1]


def main():
    if sys.argv[1] == "http":
        server, port = http_server()
    else:
        server, port = ftp_server(sys.argv[2], int(sys.argv[3]))
    print(port, flush=True)

    def end_with_stdin():
        sys.stdin.read()
        STOP.set()
        os._exit(0)

    threading.Thread(target=end_with_stdin, daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
