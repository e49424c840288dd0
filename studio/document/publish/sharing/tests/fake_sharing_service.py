#!/usr/bin/env python3
"""A fake sharing service on loopback for the sharing tests: an HTTPS server that
answers the upload, finish and cancel requests, and an FTP server over TLS (FTPS) that
takes the uploads, with TLS from the first byte (implicit) on one port and after AUTH
TLS (explicit) on another, refusing every command in clear text. They use a test
certificate for "localhost" that it makes with openssl in the folder it is given. It prints "READY <https port> <implicit FTPS port>
<explicit FTPS port>" when all listen, writes what happened to <folder>/events.log (one line per event, flushed) and
runs until its standard input ends (the test closes it, or the test's process ends).

Standard library only (ssl, http.server, socketserver)."""

import argparse
import base64
import http.server
import os
import socket
import socketserver
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse



def encode(text):
    data = bytes(255 - b for b in text.encode("utf-8"))
    return base64.urlsafe_b64encode(data).decode("ascii")


def decode(text):
    data = base64.urlsafe_b64decode(text.encode("ascii"))
    return bytes(255 - b for b in data).decode("utf-8")


class Events:
    def __init__(self, path):
        self.lock = threading.Lock()
        self.file = open(path, "a", encoding="utf-8")

    def add(self, line):
        with self.lock:
            self.file.write(line + "\n")
            self.file.flush()


def make_certificate(folder):
    cert = os.path.join(folder, "cert.pem")
    key = os.path.join(folder, "key.pem")
    if not os.path.exists(cert):
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=localhost",
                        "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    # No TLS 1.3 session tickets: the client never reads them on a data connection, and
    # closing a socket with unread data resets it, which can drop the end of an upload
    # before this side has read it.
    context.num_tickets = 0
    return context


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--upload-host", default="localhost")
    parser.add_argument("--upload-answer", help="the decoded upload answer; {port} is the FTPS port")
    parser.add_argument("--explicit", action="store_true",
                        help="name the port of explicit TLS (AUTH TLS) in the answer, not that of implicit TLS")
    parser.add_argument("--errors", help="error lines to send with every reply")
    parser.add_argument("--empty-reply", action="store_true")
    parser.add_argument("--finish-answer", default="true")
    parser.add_argument("--user", default="sharer")
    parser.add_argument("--password", default="p4ss-word")
    parser.add_argument("--accept-password", help="the password the FTPS server takes (else --password)")
    parser.add_argument("--name", default="share-0001")
    parser.add_argument("--data-delay", type=float, default=0.0, help="seconds to wait per 16 KiB received")
    options = parser.parse_args()

    events = Events(os.path.join(options.folder, "events.log"))
    context = make_certificate(options.folder)
    ftps_port_box = []

    class ServiceHandler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.0"

        def log_message(self, *args):
            pass

        def do_GET(self):
            events.add("GET " + self.path)
            self.send_error(405)

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length).decode("ascii")
            fields = urllib.parse.parse_qs(body)
            events.add("POST " + self.path)
            request = decode(fields["req"][0])
            account = request.split(":", 1)[0]
            events.add("request " + request)
            lines = ["<html><body>"]
            if not options.empty_reply:
                if account == "up-id":
                    answer = options.upload_answer
                    if answer is None:
                        answer = "{host}:{port}:{user}:{password}:{name}"
                    port = ftps_port_box[1] if options.explicit else ftps_port_box[0]
                    answer = answer.format(host=options.upload_host, port=port, user=options.user,
                                           password=options.password, name=options.name)
                elif account == "fin-id":
                    answer = options.finish_answer
                else:
                    answer = "true"
                lines.append("VQServerResponse:" + encode(answer))
                if options.errors:
                    lines.append("VQErrorsResponse:")
                    lines.extend(options.errors.split("|"))
            reply = "" if options.empty_reply else "\r\n".join(lines) + "\r\n"
            data = reply.encode("utf-8")
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

    class FtpsHandler(socketserver.StreamRequestHandler):
        implicit = True

        def setup(self):
            self.secure = self.implicit
            if self.implicit:
                self.request = context.wrap_socket(self.request, server_side=True)
            super().setup()

        def start_tls(self):
            self.wfile.flush()
            self.request = context.wrap_socket(self.request, server_side=True)
            self.rfile = self.request.makefile("rb")
            self.wfile = self.request.makefile("wb")
            self.secure = True

        def reply(self, line):
            self.wfile.write((line + "\r\n").encode("utf-8"))
            self.wfile.flush()

        def handle(self):
            passive = None
            user = None
            logged_in = False
            self.reply("220 fake sharing upload server")
            while True:
                line = self.rfile.readline()
                if not line:
                    return
                line = line.decode("utf-8").rstrip("\r\n")
                command, _, argument = line.partition(" ")
                command = command.upper()
                if command == "AUTH" and argument.upper() in ("TLS", "SSL") and not self.secure:
                    events.add("auth tls")
                    self.reply("234 go ahead")
                    self.start_tls()
                elif not self.secure:
                    events.add("clear text " + command)
                    self.reply("530 TLS first")
                elif command == "USER":
                    user = argument
                    self.reply("331 password please")
                elif command == "PASS":
                    accepted = options.accept_password if options.accept_password is not None else options.password
                    logged_in = user == options.user and argument == accepted
                    events.add("login " + ("ok" if logged_in else "refused"))
                    self.reply("230 logged in" if logged_in else "530 login refused")
                elif not logged_in and command not in ("QUIT", "PBSZ", "PROT", "AUTH"):
                    self.reply("530 not logged in")
                elif command in ("PBSZ", "PROT", "TYPE", "MODE", "STRU"):
                    self.reply("200 ok")
                elif command == "PWD":
                    self.reply('257 "/"')
                elif command == "CWD":
                    self.reply("250 ok")
                elif command == "EPSV":
                    passive = socket.create_server(("127.0.0.1", 0))
                    self.reply("229 Entering Extended Passive Mode (|||%d|)" % passive.getsockname()[1])
                elif command == "PASV":
                    passive = socket.create_server(("127.0.0.1", 0))
                    port = passive.getsockname()[1]
                    self.reply("227 Entering Passive Mode (127,0,0,1,%d,%d)" % (port >> 8, port & 255))
                elif command == "STOR":
                    if passive is None:
                        self.reply("425 no data connection")
                        continue
                    passive.settimeout(30)
                    try:
                        data_socket, _ = passive.accept()
                    finally:
                        passive.close()
                        passive = None
                    self.reply("150 send the data")
                    received = bytearray()
                    complete = True
                    try:
                        # An end without TLS's close alert is a cut upload, not a whole one.
                        data_socket = context.wrap_socket(data_socket, server_side=True,
                                                          suppress_ragged_eofs=False)
                        while True:
                            chunk = data_socket.recv(16384)
                            if not chunk:
                                break
                            received.extend(chunk)
                            if options.data_delay:
                                time.sleep(options.data_delay)
                    except (OSError, ssl.SSLError):
                        complete = False
                    finally:
                        data_socket.close()
                    with open(os.path.join(options.folder, "stored-" + argument), "wb") as stored:
                        stored.write(received)
                    events.add("stor %s %d %s" % (argument, len(received), "complete" if complete else "broken"))
                    self.reply("226 stored" if complete else "426 transfer broken")
                elif command == "DELE":
                    events.add("dele " + argument)
                    self.reply("250 deleted")
                elif command == "QUIT":
                    events.add("quit")
                    self.reply("221 bye")
                    return
                else:
                    self.reply("502 not here")

    class ThreadingServer(socketserver.ThreadingMixIn, socketserver.TCPServer):
        daemon_threads = True
        allow_reuse_address = True

    class ExplicitHandler(FtpsHandler):
        implicit = False

    ftps = ThreadingServer(("127.0.0.1", 0), FtpsHandler)
    explicit = ThreadingServer(("127.0.0.1", 0), ExplicitHandler)
    ftps_port_box.extend([ftps.server_address[1], explicit.server_address[1]])
    https = http.server.ThreadingHTTPServer(("127.0.0.1", 0), ServiceHandler)
    https.daemon_threads = True
    https.socket = context.wrap_socket(https.socket, server_side=True)
    for server in (ftps, explicit, https):
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print("READY %d %d %d" % (https.server_address[1], ftps_port_box[0], ftps_port_box[1]), flush=True)
    # Runs until the test closes its end of standard input, or ends without closing it.
    try:
        sys.stdin.buffer.read()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
