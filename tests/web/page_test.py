#!/usr/bin/env python3
"""Plays the browser build in headless Chromium, as a phone-sized page.

    tests/web/page_test.py BUILD_DIR [--out DIR]

Serves BUILD_DIR (scripts/web's build-web/) on a local port, starts Debian's chromium headless
with its DevTools port, and drives one page through the DevTools protocol:

  1. title.script: the title screen is up (a dump lists "UiIndexProxy"); a picture of it must
     not be blank. The time from the page's navigation to that dump is reported.
  2. autoplay=2: the bot plays two levels through the real screens and taps and must win at
     least one (the browser's uneven frames can spoil its timing once); pictures taken meanwhile
     must show the level (not blank, unlike the title).
  3. a reload with after_reload.script: the gold and the level the bot left must be there again,
     read back from the browser's IndexedDB; then a touch on the title screen (a real touch
     event of the browser's) must start the level and unlock the sound.
  4. background.script: the page is hidden for a second (its visibility as a browser tab in the
     background reports it) and shown again: the game time must stand still meanwhile, and the
     hidden page must have written the save (the focus loss is kept at once, as on a phone).

Pictures go to --out (default BUILD_DIR/test-shots). Only the standard library is used: the
DevTools protocol over a small WebSocket client, PNGs read with zlib. Exits 0 when every check
holds, 1 otherwise, 77 when chromium is missing (the test is skipped).
"""

import argparse
import base64
import functools
import http.server
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
import zlib

VIEWPORT = (412, 915)  # CSS pixels of a common phone
# What a browser tab says when it goes to the background or comes back: its visibility and the
# event, as the page's listeners (SDL's and the engine's) read them.
VISIBILITY = """(function (hidden) {
    Object.defineProperty(document, 'hidden', {value: hidden, configurable: true});
    Object.defineProperty(document, 'visibilityState', {value: hidden ? 'hidden' : 'visible', configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
})(%s)"""


class WebSocket:
    """Just enough of RFC 6455 for the DevTools protocol: text frames, client-masked."""

    def __init__(self, url):
        assert url.startswith("ws://")
        hostport, _, path = url[5:].partition("/")
        host, _, port = hostport.partition(":")
        self.sock = socket.create_connection((host, int(port)))
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall(("GET /%s HTTP/1.1\r\nHost: %s\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                           "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % (path, hostport, key)).encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ConnectionError("DevTools closed the connection during the handshake")
            head += chunk
        head, _, self.buffer = head.partition(b"\r\n\r\n")
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise ConnectionError("DevTools refused the WebSocket: " + head.decode(errors="replace"))

    def _read(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(1 << 20)
            if not chunk:
                raise ConnectionError("DevTools closed the connection")
            self.buffer += chunk
        data, self.buffer = self.buffer[:n], self.buffer[n:]
        return data

    def send(self, text):
        payload = text.encode()
        header = bytearray([0x81])
        n = len(payload)
        if n < 126:
            header.append(0x80 | n)
        elif n < 1 << 16:
            header.append(0x80 | 126)
            header += struct.pack(">H", n)
        else:
            header.append(0x80 | 127)
            header += struct.pack(">Q", n)
        mask = os.urandom(4)
        header += mask
        self.sock.sendall(bytes(header) + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))

    def recv(self):
        message = b""
        while True:
            b0, b1 = self._read(2)
            n = b1 & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._read(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._read(8))[0]
            payload = self._read(n)
            opcode = b0 & 0x0F
            if opcode == 8:
                raise ConnectionError("DevTools closed the WebSocket")
            if opcode == 9:  # ping: answer, keep reading
                continue
            message += payload
            if b0 & 0x80:
                return message.decode()


class Page:
    """One page target: commands with replies, console lines collected as they come."""

    def __init__(self, ws_url):
        self.ws = WebSocket(ws_url)
        self.next_id = 0
        self.console = []  # (timestamp ms since 1970, text)

    def call(self, method, **params):
        self.next_id += 1
        wanted = self.next_id
        self.ws.send(json.dumps({"id": wanted, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == wanted:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            self.handle(message)

    def handle(self, message):
        if message.get("method") == "Runtime.consoleAPICalled":
            params = message["params"]
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params["args"])
            self.console.append((params["timestamp"], text))
        elif message.get("method") == "Runtime.exceptionThrown":
            details = message["params"]["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            self.console.append((message["params"]["timestamp"], "exception: %s" % text))

    def pump(self, seconds):
        """Reads events for about that long."""
        self.ws.sock.settimeout(0.05)
        end = time.monotonic() + seconds
        try:
            while time.monotonic() < end:
                try:
                    self.handle(json.loads(self.ws.recv()))
                except (socket.timeout, BlockingIOError):
                    pass
        finally:
            self.ws.sock.settimeout(None)

    def wait_for(self, predicate, seconds, what):
        """Pumps events until predicate(console lines) returns something truthy; returns it."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            found = predicate([text for _, text in self.console])
            if found:
                return found
            self.pump(0.2)
        raise TimeoutError("no %s within %.0f s; the console said:\n  %s" %
                           (what, seconds, "\n  ".join(text for _, text in self.console[-30:])))

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        return result.get("result", {}).get("value")

    def open(self, url):
        self.console = []
        self.call("Page.navigate", url=url)
        # The page's own clock starts at its navigation; console timestamps are on the same scale.
        self.wait_for(lambda _: self.evaluate("document.readyState") in ("interactive", "complete"), 30, "page")
        self.time_origin = self.evaluate("performance.timeOrigin")

    def screenshot(self, path):
        data = base64.b64decode(self.call("Page.captureScreenshot", format="png")["data"])
        with open(path, "wb") as f:
            f.write(data)
        return read_png(data)


def read_png(data):
    """(width, height, rows of RGB tuples) of an 8-bit RGB or RGBA PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), "unexpected PNG format"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def colours(picture):
    """The number of distinct colours, on a grid of every 4th pixel."""
    _, _, rows = picture
    return len({rows[y][x] for y in range(0, len(rows), 4) for x in range(0, len(rows[0]), 4)})


def difference(a, b):
    """The share of grid pixels that differ clearly between two pictures of one size."""
    _, _, ra = a
    _, _, rb = b
    points = [(y, x) for y in range(0, len(ra), 4) for x in range(0, len(ra[0]), 4)]
    differ = sum(1 for y, x in points if sum(abs(p - q) for p, q in zip(ra[y][x], rb[y][x])) > 30)
    return differ / len(points)


def dumps(lines):
    result = []
    for text in lines:
        if text.startswith("{"):
            try:
                result.append(json.loads(text))
            except ValueError:
                pass
    return result


def serve(folder):
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
    handler.log_message = lambda *args: None
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def start_chromium(profile):
    chromium = shutil.which("chromium")
    command = [chromium, "--headless=new", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
               "--no-first-run", "--no-default-browser-check", "--remote-debugging-port=0",
               "--user-data-dir=" + profile, "--window-size=%d,%d" % VIEWPORT, "about:blank"]
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    port_file = os.path.join(profile, "DevToolsActivePort")
    for _ in range(300):
        if os.path.exists(port_file) and open(port_file).read().count("\n") >= 1:
            break
        time.sleep(0.1)
    else:
        process.kill()
        raise RuntimeError("chromium did not open its DevTools port")
    port = int(open(port_file).read().split("\n")[0])
    for _ in range(50):
        targets = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port))
        pages = [t for t in targets if t.get("type") == "page"]
        if pages:
            return process, pages[0]["webSocketDebuggerUrl"]
        time.sleep(0.1)
    process.kill()
    raise RuntimeError("chromium shows no page")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build")
    parser.add_argument("--out")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    out = os.path.abspath(args.out or os.path.join(build, "test-shots"))
    os.makedirs(out, exist_ok=True)
    if not shutil.which("chromium"):
        print("page test: chromium is not installed (apt-get install chromium); skipped")
        return 77
    for name in ("voxel-hammer.html", "title.script", "after_reload.script"):
        if not os.path.exists(os.path.join(build, name)):
            print("page test: %s is missing from %s (build it with scripts/web)" % (name, build))
            return 1

    failures = []

    def check(ok, what):
        print(("ok   " if ok else "FAIL ") + what)
        if not ok:
            failures.append(what)

    server = serve(build)
    base = "http://127.0.0.1:%d/voxel-hammer.html" % server.server_address[1]
    profile = tempfile.mkdtemp(prefix="vh-chromium-")
    process, ws_url = start_chromium(profile)
    try:
        page = Page(ws_url)
        page.call("Runtime.enable")
        page.call("Page.enable")
        page.call("Emulation.setDeviceMetricsOverride", width=VIEWPORT[0], height=VIEWPORT[1],
                  deviceScaleFactor=1, mobile=True)
        page.call("Emulation.setTouchEmulationEnabled", enabled=True)

        # 1. The title screen.
        page.open(base + "?script=title.script")
        def title_open(lines):
            return any(s.get("name") == "UiIndexProxy" for d in dumps(lines) for s in d.get("screens", []))
        page.wait_for(title_open, 60, "title screen")
        title_stamp = next(stamp for stamp, text in page.console
                           if text.startswith("{") and "UiIndexProxy" in text)
        seconds = (title_stamp - page.time_origin) / 1000.0
        print("page test: the title screen is up %.2f s after the navigation" % seconds)
        # Its opening animation done (the script waits 3 s more).
        page.pump(2.5)
        title = page.screenshot(os.path.join(out, "title.png"))
        check(title[0] == VIEWPORT[0] and title[1] == VIEWPORT[1], "the picture has the phone's size")
        check(colours(title) > 20, "the title screen is drawn (%d colours)" % colours(title))

        # 2. The first level, played by the bot.
        page.open(base + "?seed=7&autoplay=2")
        pictures = []
        deadline = time.monotonic() + 240
        summary = None
        while time.monotonic() < deadline and summary is None:
            page.pump(1.0)
            lines = [text for _, text in page.console]
            summary = next((t for t in lines if t.startswith("autoplay:")), None)
            if summary is None and len(pictures) < 40:
                pictures.append(page.screenshot(os.path.join(out, "level-%02d.png" % len(pictures))))
        lines = [text for _, text in page.console]
        level_lines = [t for t in lines if t.startswith("level ")]
        wins = sum(1 for t in level_lines if ": won," in t)
        check(summary is not None, "the bot finished (%s)" % (summary or "no summary"))
        check(wins >= 1, "a level is won (%s)" % "; ".join(level_lines))
        level_line = level_lines[-1] if level_lines else None
        drawn = [p for p in pictures if colours(p) > 20 and difference(p, title) > 0.2]
        check(bool(drawn), "the level is drawn (%d of %d pictures unlike the title)" % (len(drawn), len(pictures)))
        # The run has ended (the bot quits): the save goes to IndexedDB.
        page.wait_for(lambda _: page.evaluate("Module.vhPersisting && !Module.vhPersisting()"), 30, "the save written")
        # "level 1 (default): won, swings 2 of 4, boxes 158 of 158, gold 40, grades 0/0/0"
        gold = re.search(r", gold (\d+),", level_line or "")
        gold_after = int(gold.group(1)) if gold else None

        # 3. A reload keeps the save.
        page.open(base + "?script=after_reload.script")
        state = page.wait_for(lambda lines: next(iter(dumps(lines)), None), 60, "the dump after the reload")
        print("page test: after the reload: level %s, gold %s, screens %s" % (
            state.get("level"), state.get("gold"), [x.get("name") for x in state.get("screens", [])]))
        # A lost level is played again: each win moves on by one.
        check(state.get("level") == 1 + wins, "the levels won are kept: the current level is %d" % (1 + wins))
        check(gold_after is not None and state.get("gold") == gold_after,
              "the gold is kept (%s, the bot left %s)" % (state.get("gold"), gold_after))
        # A touch in the middle of the canvas, as a finger gives it, once the title's opening
        # animation is over (until then its tap area takes no taps).
        page.pump(2.5)
        rect = page.evaluate("JSON.stringify(Module.canvas.getBoundingClientRect())")
        rect = json.loads(rect)
        point = {"x": rect["left"] + rect["width"] / 2, "y": rect["top"] + rect["height"] / 2}
        page.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[point])
        page.pump(0.1)
        page.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        page.wait_for(lambda lines: any(t.startswith("ok waitEvent LEVEL_RESTART") for t in lines) or
                                any(t.startswith("fail") for t in lines), 90, "the level after the touch")
        check(any(t.startswith("ok waitEvent LEVEL_RESTART") for _, t in page.console),
              "a touch starts the level (%s)" % "; ".join(t for _, t in page.console[-3:]))
        # SDL_mixer plays through the page's audio context, which runs once a tap has come.
        audio = page.evaluate("Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'")
        check(audio == "running", "the sound plays after the tap (audio context: %s)" % audio)
        # 4. The page in the background.
        page.open(base + "?script=background.script")
        first = page.wait_for(lambda lines: next(iter(dumps(lines)), None), 60, "the first dump")
        writes = page.evaluate("Module.vhPersisted || 0")
        page.evaluate(VISIBILITY % "true")
        page.pump(1.0)
        hidden_writes = page.evaluate("Module.vhPersisted || 0")
        page.evaluate(VISIBILITY % "false")
        second = page.wait_for(lambda lines: dumps(lines)[1] if len(dumps(lines)) > 1 else None, 60, "the second dump")
        passed = second["time"] - first["time"]
        print("page test: %.2f s of game time passed in the 2 s the run waited, 1 s of it hidden" % passed)
        check(passed < 1.6, "the game pauses while the page is hidden")
        check(hidden_writes > writes, "the hidden page wrote the save (%d writes before, %d after)" % (writes, hidden_writes))
        errors = [t for _, t in page.console if t.startswith("exception:")]
        check(not errors, "no uncaught exception in the page (%s)" % "; ".join(errors))
    finally:
        process.kill()
        process.wait()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    print("page test: %s; pictures in %s" % ("passed" if not failures else "%d failed" % len(failures), out))
    return 0 if not failures else 1


if __name__ == "__main__":
    sys.exit(main())
