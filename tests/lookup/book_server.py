#!/usr/bin/python3
"""The book sources' HTTP side for the tests, on 127.0.0.1, answering from
recorded files. The first path segment chooses the behaviour, so a test
points a source at http://127.0.0.1:PORT/<mode>:

  ok        the recorded answer of the source for the ISBN (empty result when none)
  status404, status429, status500   that status with a short body
  html      an HTML error page with status 200
  badjson   a truncated JSON text
  huge      50 MB of JSON
  slow      the recorded answer after 5 seconds
  slow-<isbn>   the recorded answer, after 5 seconds for that ISBN only
  covers/<name>   a file of fixtures/covers

Every request is logged as "<seconds> <path> | <user agent>" to the log file.
Usage: book_server.py PORT FIXTURES LOG"""
import http.server, os, re, sys, time, threading

PORT, FIXTURES, LOG = int(sys.argv[1]), sys.argv[2], sys.argv[3]
log_lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, body, ctype="application/json; charset=utf-8"):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def recorded(self, path):
        m = re.search(r"bibkeys=ISBN:(\d+)", path)
        if m and "/api/books" in path:
            name, empty = os.path.join("openlibrary", m.group(1) + ".json"), b"{}"
        else:
            m = re.search(r"q=isbn:(\d+)", path)
            if not (m and "/books/v1/volumes" in path):
                return None
            name, empty = os.path.join("google", m.group(1) + ".json"), b'{"kind": "books#volumes", "totalItems": 0}'
        full = os.path.join(FIXTURES, name)
        if not os.path.exists(full):
            return empty
        base = "http://127.0.0.1:%d" % PORT
        return open(full, "rb").read().replace(b"COVERBASE", base.encode())

    def do_GET(self):
        with log_lock, open(LOG, "a") as log:
            log.write("%.3f %s | %s\n" % (time.time(), self.path, self.headers.get("User-Agent", "")))
        parts = self.path.split("/")
        mode = parts[1] if len(parts) > 1 else ""
        if mode == "covers":
            full = os.path.join(FIXTURES, "covers", os.path.basename(parts[-1]))
            if not os.path.isfile(full):
                return self.send(404, b"no such cover", "text/plain")
            ctype = "image/png" if full.endswith(".png") else "image/jpeg"
            return self.send(200, open(full, "rb").read(), ctype)
        if mode.startswith("status"):
            return self.send(int(mode[6:]), b'{"error": "status"}')
        if mode == "html":
            return self.send(200, b"<!DOCTYPE html><html><body><h1>Servizio non disponibile</h1></body></html>",
                             "text/html; charset=utf-8")
        if mode == "badjson":
            return self.send(200, b'{"ISBN:9788804668237": {"title": "Il barone')
        if mode == "huge":
            size = 50 * 1024 * 1024
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(size))
            self.end_headers()
            chunk = b" " * 65536
            try:
                for _ in range(size // len(chunk)):
                    self.wfile.write(chunk)
            except (BrokenPipeError, ConnectionResetError):
                pass
            return
        if mode == "slow" or (mode.startswith("slow-") and ("ISBN:" + mode[5:] in self.path or
                                                          "isbn:" + mode[5:] in self.path)):
            time.sleep(5)
        body = self.recorded(self.path)
        if body is None:
            return self.send(404, b"unknown request", "text/plain")
        self.send(200, body)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


Server(("127.0.0.1", PORT), Handler).serve_forever()
