"""The web version in a real headless Chromium, for the browser tests and the budget script.

SiteServer serves the built site from 127.0.0.1 on a free port (file_url gives a file's address
on the disk instead); ShowPage starts Chromium through chromedriver (Debian's chromium and
chromium-driver, driven with python3-selenium), sets the conditions to try (a phone's screen, a
blocked or slow network, scripts switched off), opens the page and watches the show through what
page.js offers (Module.ansicomic: the show's clock, the newest frame's rows, the canvas).

Chromium and chromedriver are looked for on PATH (chromium, chromium-browser, google-chrome;
chromedriver), or taken from ANSICOMIC_CHROMIUM and ANSICOMIC_CHROMEDRIVER.
"""

import base64
import functools
import http.server
import json
import os
import pathlib
import shutil
import struct
import tempfile
import threading
import time
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

WIDTH, HEIGHT = 720, 400
CELL_HEIGHT = 16


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript'}

    def log_message(self, *args):
        pass


class SiteServer:
    """A static file server for `site_dir` on 127.0.0.1, in a thread of its own."""

    def __init__(self, site_dir):
        handler = functools.partial(_QuietHandler, directory=site_dir)
        self._server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()

    @property
    def origin(self):
        return f'http://127.0.0.1:{self._server.server_port}'

    def close(self):
        self._server.shutdown()
        self._server.server_close()


def file_url(path):
    """The file:// address of a file on this machine, as a browser opens it from the disk."""
    return pathlib.Path(path).resolve().as_uri()


def find_program(setting, names):
    chosen = os.environ.get(setting)
    if chosen:
        return chosen
    for name in names:
        path = shutil.which(name)
        if path:
            return path
    raise RuntimeError(f'none of {", ".join(names)} is on PATH; install it or set {setting}')


def _chromium_options():
    options = webdriver.ChromeOptions()
    options.binary_location = find_program(
        'ANSICOMIC_CHROMIUM', ['chromium', 'chromium-browser', 'google-chrome'])
    profile = tempfile.mkdtemp(prefix='ansicomic-chromium-')
    for argument in ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
                     '--disable-background-networking', '--disable-component-update',
                     '--disable-sync', '--window-size=1024,768', f'--user-data-dir={profile}',
                     # Sound only after a gesture, as visitors' browsers have it.
                     '--autoplay-policy=document-user-activation-required',
                     '--disable-dev-shm-usage']:  # containers often have a tiny /dev/shm
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')  # Chromium's sandbox refuses to run as root
    options.set_capability('goog:loggingPrefs', {'performance': 'ALL'})
    return options, profile


# Waits in the page, polling every few milliseconds, until `condition` (a JavaScript expression)
# holds or `timeoutMs` has passed. Gives [the show's clock in milliseconds, or null before the
# show started] when it held, else null.
_WAIT_FUNCTION = '''(condition, timeoutMs) => new Promise(done => {
  const test = new Function('return (' + condition + ');');
  const start = performance.now();
  (function poll() {
    let held = false;
    try { held = test(); } catch (error) {}
    const show = window.ansicomic;
    if (held) done([show && show.showStartMs !== undefined ? show.showClock() - show.showStartMs
                                                           : null]);
    else if (performance.now() - start > timeoutMs) done(null);
    else setTimeout(poll, 2);
  })();
})'''

# The canvas's pixels from row `top` down, as base64 of R, G, B bytes, after two animation
# frames (so that whatever the show presented last is on the canvas).
_CANVAS_FUNCTION = '''(top) => new Promise(done => {
  requestAnimationFrame(() => requestAnimationFrame(() => {
    const canvas = document.getElementById('screen');
    const rgba = canvas.getContext('2d').getImageData(0, top, canvas.width,
                                                      canvas.height - top).data;
    let binary = '';
    const chunk = [];
    for (let i = 0; i < rgba.length; i += 4) {
      chunk.push(rgba[i], rgba[i + 1], rgba[i + 2]);
      if (chunk.length >= 3 * 4096) {
        binary += String.fromCharCode.apply(null, chunk);
        chunk.length = 0;
      }
    }
    binary += String.fromCharCode.apply(null, chunk);
    done(btoa(binary));
  }));
})'''


class Watching:
    """What a test sees of the show's page in any browser; the browser's class gives js(),
    which evaluates an expression, and call(), which calls a function and awaits its promise."""

    def wait_until(self, condition, timeout_s=60):
        """Waits for a JavaScript condition; returns the show's clock (ms) when it held (None if
        the show had not started)."""
        held = self.call(_WAIT_FUNCTION, condition, timeout_s * 1000)
        if held is None:
            raise AssertionError(f'timed out after {timeout_s} s waiting for {condition}')
        return held[0]

    def state(self):
        return self.js("document.getElementById('screen').dataset.state")

    def wait_for_state(self, state, timeout_s):
        """Waits until the canvas's data-state is `state` (the show's clock may never start, so
        this polls from here); returns the seconds it took."""
        start = time.monotonic()
        while self.state() != state:
            if time.monotonic() - start > timeout_s:
                raise AssertionError(f'data-state is still "{self.state()}" after {timeout_s} s, '
                                     f'not "{state}"')
            time.sleep(0.05)
        return time.monotonic() - start

    def box(self, element_id):
        """An element's place on the page in CSS pixels: x, y, width, height."""
        return self.js(f"(function (r) {{ return [r.x, r.y, r.width, r.height]; }})"
                       f"(document.getElementById('{element_id}').getBoundingClientRect())")

    def row(self, row):
        return self.js(f'window.ansicomic.screenRow({row})')

    def screen_text(self):
        return self.js('Array.from({length: 25}, (_, i) => window.ansicomic.screenRow(i + 1))')

    def story_rows(self):
        """The story's rows of the screen (15 to 24) that hold text, without the blanks around."""
        return [row.strip() for row in self.screen_text()[14:24] if row.strip()]

    def story_lines(self):
        """The lines of the page's story text (#story), in order."""
        return self.js("Array.from(document.querySelectorAll('#story > p'), p => p.textContent)")

    def show_clock_ms(self):
        return self.js('window.ansicomic.showClock() - window.ansicomic.showStartMs')

    def wait_for_pause(self, timeout_s=90):
        return self.wait_until("window.ansicomic.screenRow(1).includes('pause')", timeout_s)

    def wait_for_pause_to_end(self, timeout_s=10):
        return self.wait_until("!window.ansicomic.screenRow(1).includes('pause')", timeout_s)

    def wait_for_key_wait_or_end(self, timeout_s=90):
        """Waits until the show wants a key (a pause prompt, or a key wait without one) or has
        ended; returns whether it ended."""
        self.wait_until("window.ansicomic.screenRow(1).includes('pause') || "
                        "window.ansicomic.waitingForKey || "
                        "document.getElementById('screen').dataset.state === 'ended'", timeout_s)
        return self.state() == 'ended'

    def canvas_rgb(self, top_row=1):
        """The canvas from screen row `top_row` down: bytes R, G, B per pixel."""
        return base64.b64decode(self.call(_CANVAS_FUNCTION, (top_row - 1) * CELL_HEIGHT))


class ShowPage(Watching):
    """Chromium, for a page of the show: open(url) opens it."""

    def __init__(self):
        options, self._profile = _chromium_options()
        service = Service(find_program('ANSICOMIC_CHROMEDRIVER', ['chromedriver']))
        self.driver = webdriver.Chrome(service=service, options=options)
        self.driver.set_script_timeout(300)
        self.url = None

    def open(self, url):
        self.url = url
        self.driver.get(url)

    @property
    def canvas(self):
        return self.driver.find_element(By.ID, 'screen')

    def close(self):
        self.driver.quit()
        shutil.rmtree(self._profile, ignore_errors=True)

    # ---- The browser's conditions (DevTools), set before open() -----------------------------

    def cdp(self, command, **params):
        return self.driver.execute_cdp_cmd(command, params)

    def emulate_phone(self, width, height, pixel_ratio):
        """A touch screen of width x height CSS pixels at `pixel_ratio` device pixels each, with
        a phone's viewport rules."""
        self.cdp('Emulation.setDeviceMetricsOverride', width=width, height=height,
                 deviceScaleFactor=pixel_ratio, mobile=True)
        self.cdp('Emulation.setTouchEmulationEnabled', enabled=True, maxTouchPoints=5)

    def block(self, *patterns):
        """Makes every request whose URL matches one of `patterns` (* for any text) fail, as a
        network filter or a dropped connection does."""
        self.cdp('Network.enable')
        self.cdp('Network.setBlockedURLs', urls=list(patterns))

    def throttle(self, bytes_per_second):
        self.cdp('Network.enable')
        self.cdp('Network.emulateNetworkConditions', offline=False, latency=0,
                 downloadThroughput=bytes_per_second, uploadThroughput=bytes_per_second)

    def switch_off_scripts(self):
        self.cdp('Emulation.setScriptExecutionDisabled', value=True)

    def accessibility_tree(self):
        """What Chromium tells assistive technology of the page: the nodes that it does not
        ignore, by id, each with its role, name, properties and children's ids."""
        nodes = self.cdp('Accessibility.getFullAXTree')['nodes']
        return {node['nodeId']: node for node in nodes if not node.get('ignored')}

    # ---- Watching ---------------------------------------------------------------------------

    def js(self, expression):
        return self.driver.execute_script('return (' + expression + ');')

    def call(self, function, *arguments):
        return self.driver.execute_async_script(
            'const done = arguments[arguments.length - 1];'
            f'({function})(...Array.from(arguments).slice(0, -1)).then(done);', *arguments)

    def visible_text(self, element_id):
        """The text of an element if it is there and a visitor sees it, else None."""
        found = self.driver.find_elements(By.ID, element_id)
        return found[0].text if found and found[0].is_displayed() else None

    def requested_urls(self):
        """Every URL that the show's page asked for so far (its own address included), from
        Chromium's DevTools network events. Requests of other tabs (the one that hide_tab
        opens) are left out."""
        urls = []
        for entry in self.driver.get_log('performance'):
            message = json.loads(entry['message'])['message']
            if message.get('method') != 'Network.requestWillBeSent':
                continue
            params = message['params']
            if params.get('documentURL', '') == self.url:
                urls.append(params['request']['url'])
        return urls

    # ---- Acting -----------------------------------------------------------------------------

    def press(self, keys=' '):
        ActionChains(self.driver).send_keys(keys).perform()

    def press_past_key_wait(self, timeout_s=10):
        """Presses the space bar where the show wants a key and waits until it goes on."""
        self.press(' ')
        self.wait_until("!window.ansicomic.screenRow(1).includes('pause') && "
                        "!window.ansicomic.waitingForKey", timeout_s)

    def press_ctrl(self, letter):
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys(letter).key_up(
            Keys.CONTROL).perform()

    def click_picture(self):
        ActionChains(self.driver).move_to_element(self.canvas).click().perform()

    def tap_picture(self):
        """A finger's tap in the middle of the picture, as a touch screen reports it."""
        x, y, width, height = self.box('screen')
        point = [{'x': x + width / 2, 'y': y + height / 2}]
        self.cdp('Input.dispatchTouchEvent', type='touchStart', touchPoints=point)
        self.cdp('Input.dispatchTouchEvent', type='touchEnd', touchPoints=[])

    def hide_tab(self):
        """Opens another tab in front, which hides the show's; returns its handle."""
        show_tab = self.driver.current_window_handle
        self.driver.switch_to.new_window('tab')
        return show_tab

    def show_tab(self, show_tab):
        self.driver.close()
        self.driver.switch_to.window(show_tab)


def read_png_rgb(path, top_row=1):
    """The pixels of an 8-bit RGB PNG (no interlacing) from screen row `top_row` down."""
    with open(path, 'rb') as file:
        data = file.read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', f'{path} is not a PNG'
    position, idat, header = 8, [], None
    while position < len(data):
        length, kind = struct.unpack('>I4s', data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat.append(body)
        position += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    assert (depth, colour_type, interlace) == (8, 2, 0), f'{path}: not 8-bit RGB'
    assert (width, height) == (WIDTH, HEIGHT), \
        f'{path} is {width}x{height}, not the {WIDTH}x{HEIGHT} raster that the canvas holds'
    raw = zlib.decompress(b''.join(idat))
    stride = width * 3
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        _unfilter(kind, line, previous)
        rows.append(bytes(line))
        previous = line
    return b''.join(rows[(top_row - 1) * CELL_HEIGHT:])


def _unfilter(kind, line, previous):
    if kind == 0:
        return
    if kind == 2:
        line[:] = bytes((a + b) & 0xFF for a, b in zip(line, previous))
        return
    for i in range(len(line)):
        left = line[i - 3] if i >= 3 else 0
        up = previous[i]
        if kind == 1:
            line[i] = (line[i] + left) & 0xFF
        elif kind == 3:
            line[i] = (line[i] + (left + up) // 2) & 0xFF
        elif kind == 4:
            up_left = previous[i - 3] if i >= 3 else 0
            estimate = left + up - up_left
            distances = (abs(estimate - left), abs(estimate - up), abs(estimate - up_left))
            nearest = (left, up, up_left)[distances.index(min(distances))]
            line[i] = (line[i] + nearest) & 0xFF
        else:
            raise ValueError(f'unknown PNG filter {kind}')
