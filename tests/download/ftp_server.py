"""FTP server for the download tests, on 127.0.0.1.

Usage: ftp_server.py ROOT USER PASSWORD [ANONYMOUS_ROOT] [--rate BYTES_PER_SECOND]

Serves the folder ROOT read-only to USER with PASSWORD, and ANONYMOUS_ROOT (by default
ROOT as well) to anonymous log-ins, active mode included; with --rate, files go out at no
more than that many bytes a second. Prints its port on a line of its own once it listens,
and ends when its standard input closes (so it cannot outlive the test that started it).
"""

import argparse
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("user")
    parser.add_argument("password")
    parser.add_argument("anonymous_root", nargs="?")
    parser.add_argument("--rate", type=int, default=0)
    args = parser.parse_args()
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elr")
    authorizer.add_anonymous(args.anonymous_root or args.root, perm="elr")

    class Handler(FTPHandler):
        pass

    if args.rate:
        class Throttled(ThrottledDTPHandler):
            write_limit = args.rate

        Handler.dtp_handler = Throttled
    Handler.authorizer = authorizer
    # A refused log-in is answered at once, not after the usual pause.
    Handler.auth_failed_timeout = 0.001
    logging.basicConfig(level=logging.WARNING)
    server = FTPServer(("127.0.0.1", 0), Handler)
    print(server.socket.getsockname()[1], flush=True)

    def end_with_stdin():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=end_with_stdin, daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
