"""HTTP server for the download tests, on 127.0.0.1.

Usage: http_server.py ROOT [--tls CERTIFICATE]

  /NAME            the file ROOT/NAME with its length, a folder listing, or 404
  /auth            a log line whose user field is what came in the Authorization header
                   after "Basic " ("-" for none)
  /goto/ADDRESS    302 to ADDRESS
  /nolength/NAME   the file ROOT/NAME without a Content-Length (the end of the body is
                   the end of the connection)
  /any/TEXT        200 with a short body, whatever TEXT is (names no file system holds)
  /redirect/NAME   302 to /NAME
  /slow/NAME       the file ROOT/NAME with its length, 2 bytes a second: never stalled,
                   never quick
  /stall           announces 1000000 bytes, sends 1 and then sends nothing more

With --tls, answers https with the certificate and key in the PEM file CERTIFICATE.
Prints its port on a line of its own once it listens, and ends when its standard input
closes (so it cannot outlive the test that started it).
"""

import argparse
import functools
import http.server
import os
import ssl
import sys
import threading
import time

STALLED = threading.Event()


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def send_body(self, body, with_length=True):
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        if with_length:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def send_redirect(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def file_body(self, name):
        """The content of ROOT/NAME; None, with 404 sent, when there is no such file."""
        try:
            with open(os.path.join(self.directory, name), "rb") as f:
                return f.read()
        except OSError:
            self.send_error(404)
            return None

    def do_GET(self):
        if self.path.startswith("/nolength/"):
            body = self.file_body(self.path[len("/nolength/"):])
            if body is not None:
                self.send_body(body, with_length=False)
        elif self.path.startswith("/slow/"):
            body = self.file_body(self.path[len("/slow/"):])
            if body is None:
                return
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            try:
                for start in range(0, len(body), 2):
                    self.wfile.write(body[start:start + 2])
                    self.wfile.flush()
                    time.sleep(1)
            except OSError:
                pass
        elif self.path.startswith("/any/"):
            self.send_body(b"any\n")
        elif self.path.startswith("/redirect/"):
            self.send_redirect("/" + self.path[len("/redirect/"):])
        elif self.path.startswith("/goto/"):
            self.send_redirect(self.path[len("/goto/"):])
        elif self.path == "/auth":
            credentials = self.headers.get("Authorization", "").removeprefix("Basic ") or "-"
            self.send_body(('127.0.0.1 - %s [10/Oct/2000:13:55:36 -0700] "GET /auth HTTP/1.0" '
                            '200 1\n' % credentials).encode())
        elif self.path == "/stall":
            self.send_response(200)
            self.send_header("Content-Length", "1000000")
            self.end_headers()
            self.wfile.write(b"0")
            self.wfile.flush()
            STALLED.wait()
        else:
            super().do_GET()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--tls")
    args = parser.parse_args()
    handler = functools.partial(Handler, directory=args.root)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    if args.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)

    def end_with_stdin():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=end_with_stdin, daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
