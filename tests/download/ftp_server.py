"""FTP server for the download tests, on 127.0.0.1.

Usage: ftp_server.py ROOT USER PASSWORD [ANONYMOUS_ROOT]

Serves the folder ROOT read-only to USER with PASSWORD, and ANONYMOUS_ROOT (by default
ROOT as well) to anonymous log-ins, active mode included. Prints its port on a line of its own once it listens, and ends when its
standard input closes (so it cannot outlive the test that started it).
"""

import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    root, user, password = sys.argv[1:4]
    anonymous_root = sys.argv[4] if len(sys.argv) > 4 else root
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elr")
    authorizer.add_anonymous(anonymous_root, perm="elr")

    class Handler(FTPHandler):
        pass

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
