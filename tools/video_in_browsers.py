#!/usr/bin/python3
"""Plays the recorder's MP4 in headless Chromium and in headless Firefox, as a visitor would:
the page loads it in a <video>, plays it for a while, then seeks to each time given and draws
the picture the browser shows there onto a canvas, which is compared with the PNG of that
moment (the raw 720x400 one, each dot 2x2 pixels of the video): PSNR over the picture, and the
95th percentile of the colour error on the dots of coloured strokes.

    tools/video_in_browsers.py DIR      (tools/video-in-browsers.sh records the show and runs this)

DIR holds one recording: show.mp4, show.vtt, show.cast and the raw PNGs in frames/
(ansicomic-record --out DIR/show.cast --video DIR/show.mp4 --captions DIR/show.vtt --aspect raw
--png DIR/frames). The times come from
the asciicast: the middle of each title page's hold (the first five stretches of a second and
a half or more without output before scene 1 starts), and each key wait, 1.5 s before its key,
at the first refresh that shows it.

Chromium runs through chromedriver (python3-selenium), Firefox through its own Marionette
protocol, which needs no geckodriver: JSON messages over a socket on 127.0.0.1.
"""

import functools
import glob
import http.server
import json
import math
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
import web_page  # noqa: E402

class _RangeHandler(http.server.SimpleHTTPRequestHandler):
    """Serves byte ranges too: a browser seeks in a video only where the server can send it
    any part of the file (Chromium keeps playing from the start otherwise)."""

    def log_message(self, *args):
        pass

    def send_head(self):
        path = self.translate_path(self.path)
        header = self.headers.get('Range', '')
        if not header.startswith('bytes=') or not os.path.isfile(path):
            return super().send_head()
        size = os.path.getsize(path)
        first, _, last = header[len('bytes='):].partition('-')
        start = int(first) if first else max(0, size - int(last))
        end = min(int(last), size - 1) if first and last else size - 1
        if start >= size or start > end:
            self.send_error(416)
            return None
        file = open(path, 'rb')  # pylint: disable=consider-using-with
        file.seek(start)
        self.send_response(206)
        self.send_header('Content-Type', self.guess_type(path))
        self.send_header('Accept-Ranges', 'bytes')
        self.send_header('Content-Range', f'bytes {start}-{end}/{size}')
        self.send_header('Content-Length', str(end - start + 1))
        self.end_headers()
        return _Part(file, end - start + 1)


class _Part:
    """The first `length` bytes of an open file, for copyfile()."""

    def __init__(self, file, length):
        self._file, self._left = file, length

    def read(self, size=-1):
        size = self._left if size < 0 else min(size, self._left)
        data = self._file.read(size)
        self._left -= len(data)
        return data

    def close(self):
        self._file.close()


class SiteServer:
    """The check's files on 127.0.0.1, on a free port, in a thread of its own."""

    def __init__(self, site_dir):
        handler = functools.partial(_RangeHandler, directory=site_dir)
        self._server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        threading.Thread(target=self._server.serve_forever, daemon=True).start()
        self.origin = f'http://127.0.0.1:{self._server.server_port}'

    def close(self):
        self._server.shutdown()
        self._server.server_close()


PAGE = '''<!doctype html>
<meta charset="utf-8">
<title>video check</title>
<video id="video" muted playsinline preload="auto" src="show.mp4">
  <track id="captions" kind="captions" srclang="en" label="English" src="show.vtt">
</video>
<canvas id="shown"></canvas><canvas id="wanted"></canvas>
'''

# In the page: plays the video, seeks to each [seconds, picture] and measures what shows there.
CHECK_SCRIPT = '''
const [checks, done] = arguments;
const video = document.getElementById('video');
const until = (target, name) => new Promise((resolve, reject) => {
  target.addEventListener(name, resolve, {once: true});
  target.addEventListener('error', () => reject(new Error('error ' + (video.error && video.error.code))),
                          {once: true});
});
const pause = ms => new Promise(resolve => setTimeout(resolve, ms));
const pixels = (id, source, width, height) => {
  const canvas = document.getElementById(id);
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d', {willReadFrequently: true});
  context.drawImage(source, 0, 0, width, height);
  return context.getImageData(0, 0, width, height).data;
};
(async () => {
  const result = {};
  if (video.readyState < 1) await until(video, 'loadedmetadata');
  result.size = [video.videoWidth, video.videoHeight];
  result.duration = video.duration;
  // The captions read, not shown: they would cover the pictures compared below.
  const captions = document.getElementById('captions');
  captions.track.mode = 'hidden';
  if (captions.readyState !== 2) await until(captions, 'load');
  result.cues = captions.track.cues.length;
  await video.play();
  const started = performance.now();
  await pause(1500);
  result.played = [video.currentTime, (performance.now() - started) / 1000];
  video.pause();
  result.pictures = [];
  for (const [seconds, picture] of checks) {
    video.currentTime = seconds;
    await until(video, 'seeked');
    await pause(300);  // the seeked picture on its way to the screen
    const image = new Image();
    image.src = picture;
    await image.decode();
    // The browser shows the 2x2 dots at 4:3 (videoWidth x videoHeight is 1440x1080); drawn at
    // twice the PNG's size, they are back on the stored pixels.
    const w = image.width, h = image.height, vw = 2 * w;
    const shown = pixels('shown', video, vw, 2 * h);
    const wanted = pixels('wanted', image, w, h);
    let squared = 0;
    const strokes = [];
    const at = (x, y) => 4 * (Math.min(h - 1, Math.max(0, y)) * w + Math.min(w - 1, Math.max(0, x)));
    const same = (i, j) => wanted[i] == wanted[j] && wanted[i + 1] == wanted[j + 1] && wanted[i + 2] == wanted[j + 2];
    for (let y = 0; y < h; ++y)
      for (let x = 0; x < w; ++x) {
        const i = at(x, y);
        const r = wanted[i], g = wanted[i + 1], b = wanted[i + 2];
        const coloured = Math.max(r, g, b) - Math.min(r, g, b) >= 32;
        const stroke = coloured && !(same(i, at(x - 1, y)) && same(i, at(x + 1, y)) &&
                                     same(i, at(x, y - 1)) && same(i, at(x, y + 1)));
        for (let sy = 0; sy < 2; ++sy)
          for (let sx = 0; sx < 2; ++sx) {
            const j = 4 * ((2 * y + sy) * vw + 2 * x + sx);
            const d = (shown[j] - r) ** 2 + (shown[j + 1] - g) ** 2 + (shown[j + 2] - b) ** 2;
            squared += d;
            if (stroke) strokes.push(Math.sqrt(d));
          }
      }
    strokes.sort((a, b) => a - b);
    const mse = squared / (3 * 4 * w * h);
    result.pictures.push({seconds, picture,
                          psnr: mse == 0 ? 99 : 10 * Math.log10(255 * 255 / mse),
                          stroke95: strokes.length ? strokes[Math.floor(strokes.length * 0.95)] : 0});
  }
  done(result);
})().catch(error => done({error: String(error)}));
'''


def chromium(origin, checks):
    options, profile = web_page._chromium_options()  # pylint: disable=protected-access
    service = web_page.Service(web_page.find_program('ANSICOMIC_CHROMEDRIVER', ['chromedriver']))
    driver = web_page.webdriver.Chrome(service=service, options=options)
    try:
        driver.set_script_timeout(120)
        driver.get(origin + '/check.html')
        return driver.execute_async_script(CHECK_SCRIPT, checks)
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


class Marionette:
    """A Marionette session: each message is its length, a colon, then JSON."""

    def __init__(self, port):
        deadline = time.monotonic() + 60
        while True:
            try:
                self._socket = socket.create_connection(('127.0.0.1', port), timeout=120)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.2)
        self._buffer = b''
        self._read()  # the server's greeting
        self._id = 0
        self.call('WebDriver:NewSession', {'capabilities': {}})

    def _read(self):
        while b':' not in self._buffer:
            self._buffer += self._receive()
        length, _, rest = self._buffer.partition(b':')
        while len(rest) < int(length):
            rest += self._receive()
        self._buffer = rest[int(length):]
        return json.loads(rest[:int(length)])

    def _receive(self):
        data = self._socket.recv(65536)
        if not data:
            raise RuntimeError('Firefox closed the Marionette connection')
        return data

    def call(self, command, parameters):
        self._id += 1
        body = json.dumps([0, self._id, command, parameters]).encode()
        self._socket.sendall(str(len(body)).encode() + b':' + body)
        _, _, error, result = self._read()
        if error:
            raise RuntimeError(f'{command}: {error}')
        return result

    def close(self):
        try:
            self.call('WebDriver:DeleteSession', {})
        finally:
            self._socket.close()


def firefox(origin, checks):
    program = shutil.which('firefox-esr') or shutil.which('firefox')
    if program is None:
        raise RuntimeError('no firefox-esr or firefox on PATH')
    with socket.socket() as probe:  # a free port for Marionette
        probe.bind(('127.0.0.1', 0))
        port = probe.getsockname()[1]
    profile = tempfile.mkdtemp(prefix='ansicomic-firefox-')
    with open(os.path.join(profile, 'user.js'), 'w', encoding='utf-8') as prefs:
        for name, value in [('marionette.port', port), ('media.autoplay.default', 0),
                            ('browser.shell.checkDefaultBrowser', False),
                            ('datareporting.policy.dataSubmissionEnabled', False),
                            ('app.update.disabledForTesting', True)]:
            prefs.write(f'user_pref("{name}", {json.dumps(value)});\n')
    browser = subprocess.Popen([program, '--headless', '--marionette', '--no-remote', '--profile',
                                profile], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    session = None
    try:
        session = Marionette(port)
        session.call('WebDriver:SetTimeouts', {'script': 120000})
        session.call('WebDriver:Navigate', {'url': origin + '/check.html'})
        return session.call('WebDriver:ExecuteAsyncScript',
                            {'script': CHECK_SCRIPT, 'args': [checks]})['value']
    finally:
        if session is not None:
            session.close()
        browser.terminate()
        browser.wait(30)
        shutil.rmtree(profile, ignore_errors=True)


KEY_DELAY_S = 1.5
REFRESH_HZ = 70


def check_times(cast_path):
    """The times to look at, in the order of the snapshots' pictures."""
    with open(cast_path, encoding='utf-8') as cast:
        events = [json.loads(line) for line in cast.read().splitlines()[1:]]
    times, last_output = [], None
    for at, kind, _ in events:
        if kind in ('o', 'm') and last_output is not None and at - last_output >= 1.5:
            times.append((last_output + at) / 2)
        if kind == 'o':
            last_output = at
        if kind == 'm':
            break
    times = times[:5]
    for at, kind, _ in events:
        if kind == 'i':
            tick = math.ceil(round((at - KEY_DELAY_S) * REFRESH_HZ, 6))
            times.append((tick + 0.5) / REFRESH_HZ)
    return times


def main():
    recording = sys.argv[1]
    site = tempfile.mkdtemp(prefix='ansicomic-video-site-')
    try:
        for name in ['show.mp4', 'show.vtt']:
            shutil.copy(os.path.join(recording, name), os.path.join(site, name))
        with open(os.path.join(site, 'check.html'), 'w', encoding='utf-8') as page:
            page.write(PAGE)
        pictures = sorted(glob.glob(os.path.join(recording, 'frames', '*.png')))
        checks = []
        for seconds, picture in zip(check_times(os.path.join(recording, 'show.cast')), pictures):
            shutil.copy(picture, os.path.join(site, os.path.basename(picture)))
            checks.append([seconds, os.path.basename(picture)])
        server = SiteServer(site)
        failed = False
        try:
            for name, run in [('Chromium', chromium), ('Firefox', firefox)]:
                result = run(server.origin, checks)
                if 'error' in result:
                    print(f'{name}: {result["error"]}')
                    failed = True
                    continue
                played, wall = result['played']
                print(f'{name}: {result["size"][0]}x{result["size"][1]}, {result["duration"]:.3f} s;'
                      f' played {played:.2f} s of video in {wall:.2f} s; {result["cues"]} captions'
                      f' read from show.vtt')
                failed |= played < 1 or result['cues'] == 0
                for picture in result['pictures']:
                    print(f'  at {picture["seconds"]:7.3f} s  {picture["picture"]:24}'
                          f' {picture["psnr"]:5.1f} dB, coloured strokes\' 95th percentile error'
                          f' {picture["stroke95"]:5.1f}')
        finally:
            server.close()
        sys.exit(1 if failed else 0)
    finally:
        shutil.rmtree(site, ignore_errors=True)


if __name__ == '__main__':
    main()
