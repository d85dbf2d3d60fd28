#!/usr/bin/python3
"""The web version in headless Chromium, watched and played through WebDriver with real key
presses, clicks and taps: the one-file page opened from the disk, the site served from 127.0.0.1,
an emulated phone, and pages that cannot play.

    ANSICOMIC_WEB_ONE_FILE=BUILD/ansicomic.html ANSICOMIC_WEB_SITE=BUILD/site \\
    ANSICOMIC_WEB_REFERENCE=PICTURE.png tests/web/web_test.py

ANSICOMIC_WEB_REFERENCE is the native rasteriser's picture of the first pause prompt
(`ansicomic-record --aspect raw --png DIR` writes it as DIR/06-scene-1-pause-1.png, one pixel
per dot). tools/test-web.sh builds all three and runs this, and tests/web/firefox_test.py beside
it.

WholeShowTest plays one show from the start to the end, one step per test, in the order of their
names: a later step relies on the show having got as far as the one before.
"""

import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_page  # noqa: E402

ONE_FILE = os.environ.get('ANSICOMIC_WEB_ONE_FILE', '')
SITE = os.environ.get('ANSICOMIC_WEB_SITE', '')
REFERENCE = os.environ.get('ANSICOMIC_WEB_REFERENCE', '')

# Where the logo page stands fully faded in and held (its hold ends about 5.2 s into the show).
LOGO_HELD_AT_MS = 3600
HIDDEN_FOR_S = 3.0
# A blocked file must be explained within this.
FAILURE_SHOWN_WITHIN_S = 5


def setUpModule():
    if not os.path.isfile(ONE_FILE) or not os.path.isfile(os.path.join(SITE, 'index.html')):
        raise unittest.SkipTest('ANSICOMIC_WEB_ONE_FILE and ANSICOMIC_WEB_SITE do not name a '
                                'built page and site (tools/build-web.sh)')


def ax_value(node, field):
    return node.get(field, {}).get('value')


def ax_text(tree, node):
    """The text of an accessibility node's subtree, as a screen reader reads it on."""
    if ax_value(node, 'role') == 'StaticText':
        return ax_value(node, 'name') or ''
    return ''.join(ax_text(tree, tree[child]) for child in node.get('childIds', [])
                   if child in tree)


def ax_nodes(tree, role):
    return [node for node in tree.values() if ax_value(node, 'role') == role]


def differing_pixels(canvas, reference):
    assert len(canvas) == len(reference), (len(canvas), len(reference))
    return sum(1 for i in range(0, len(canvas), 3) if canvas[i:i + 3] != reference[i:i + 3])


class WholeShowTest(unittest.TestCase):
    """The one-file page, opened from the disk as a visitor who downloaded it does."""

    @classmethod
    def setUpClass(cls):
        cls.page = web_page.ShowPage()
        cls.page.open(web_page.file_url(ONE_FILE))

    @classmethod
    def tearDownClass(cls):
        cls.page.close()

    def test_1_hidden_tab_stops_the_story_where_it_was(self):
        page = self.page
        page.wait_until(f'window.ansicomic.showClock() - window.ansicomic.showStartMs >= '
                        f'{LOGO_HELD_AT_MS}', 30)
        clock_before = page.show_clock_ms()
        screen_before = page.screen_text()
        frames_before = page.js('window.ansicomic.frames()')
        show_tab = page.hide_tab()
        time.sleep(HIDDEN_FOR_S)
        page.show_tab(show_tab)
        shown_again = time.monotonic()
        clock_after = page.show_clock_ms()
        self.assertLess(clock_after - clock_before, 300,
                        'the show clock ran on while the tab was hidden')
        self.assertEqual(page.screen_text(), screen_before)
        self.assertEqual(page.js('window.ansicomic.frames()'), frames_before,
                         'the show went on while hidden')
        # The rest of the logo page's hold (over a second) still lies ahead.
        page.wait_until(f'window.ansicomic.frames() > {frames_before}', 10)
        self.assertGreater(time.monotonic() - shown_again, 1.0,
                           'the logo page left at once: its hold ran out while hidden')

    def test_2_first_pause_shows_the_rasterisers_picture(self):
        page = self.page
        page.wait_for_pause()
        # Row 1 holds the blinking prompt; the rest stands still while the prompt waits.
        differing = differing_pixels(page.canvas_rgb(top_row=2),
                                     web_page.read_png_rgb(REFERENCE, top_row=2))
        self.assertEqual(differing, 0, f'{differing} pixels differ in rows 2-25')

    def test_3_at_the_first_pause_a_screen_reader_has_the_lines_on_the_screen(self):
        page = self.page
        tree = page.accessibility_tree()
        images = ax_nodes(tree, 'image')
        self.assertEqual(len(images), 1)
        self.assertIn('picture', ax_value(images[0], 'name'))
        regions = ax_nodes(tree, 'log')
        self.assertEqual(len(regions), 1, 'no single live region for the story')
        region = regions[0]
        properties = {p['name']: p['value'].get('value') for p in region.get('properties', [])}
        self.assertEqual(properties.get('live'), 'polite')
        lines = [ax_text(tree, tree[child]) for child in region.get('childIds', [])]
        # Every line that the screen shows under the picture, in its order, then the prompt.
        rows = page.story_rows()
        self.assertGreaterEqual(len(rows), 3, rows)
        self.assertEqual(lines, rows + ['pause \u2014 press a key or click to go on'])
        # With CC off, as it starts, a visitor sees none of it.
        self.assertLessEqual(page.box('story')[2:], [1, 1], 'captions shown while CC is off')

    def test_4_a_key_ends_a_pause(self):
        page = self.page
        page.press(' ')
        page.wait_for_pause_to_end(5)
        # The story goes on: the next line is typed where the pause cleared the text rows.
        page.wait_until("window.ansicomic.screenRow(15).trim() !== ''", 10)

    def test_5_the_first_key_lets_the_bell_sound(self):
        page = self.page
        # Browsers let a page make sound only after a gesture; test_4 pressed a key.
        self.assertEqual(page.js('window.ansicomic.audioState()'), 'running')
        # The show itself never rings the bell; the page's bell is what the console's BEL calls.
        page.js('window.ansicomic.beep()')
        self.assertEqual(page.js('window.ansicomic.pitchHz'), 896)
        page.wait_until('window.ansicomic.pitchHz === 0', 2)

    def test_6_a_click_ends_a_pause(self):
        page = self.page
        page.wait_for_pause()
        page.click_picture()
        page.wait_for_pause_to_end(5)

    def test_7_plays_to_the_end_with_keys(self):
        page = self.page
        while not page.wait_for_key_wait_or_end():
            page.press_past_key_wait()
        self.assertEqual(page.canvas.get_attribute('data-exit-code'), '0')
        self.assertTrue(page.js("!document.getElementById('again').hidden"),
                        'the page does not offer to play again')
        # Every line has left the screen, and the story text with it.
        self.assertEqual(page.story_lines(), ['The end.'])

    def test_8_asks_for_nothing_but_itself(self):
        urls = self.page.requested_urls()
        self.assertIn(self.page.url, urls)
        self.assertEqual([url for url in urls if url != self.page.url and
                          not url.startswith('data:')], [])


class ServedSiteTest(unittest.TestCase):
    """The site of separate files, served from 127.0.0.1 while the class's tests run."""

    @classmethod
    def setUpClass(cls):
        cls.server = web_page.SiteServer(SITE)

    @classmethod
    def tearDownClass(cls):
        cls.server.close()


class FreshPageTest(ServedSiteTest):
    """The site of separate files, served; each test on a page of its own, a second into the
    show."""

    def setUp(self):
        self.page = web_page.ShowPage()
        self.page.open(self.server.origin + '/')
        self.page.wait_until(
            'window.ansicomic.showClock() - window.ansicomic.showStartMs >= 1000', 30)

    def tearDown(self):
        self.page.close()

    def test_the_bell_is_silent_before_any_gesture(self):
        self.assertEqual(self.page.js('window.ansicomic.audioState()'), 'locked')
        self.page.js('window.ansicomic.beep()')
        self.assertEqual(self.page.js('window.ansicomic.pitchHz'), 0)

    def test_a_picture_of_fewer_device_pixels_than_its_own_is_smoothed(self):
        # Hard pixel edges on fewer than 720 device pixels across drop columns of the letters.
        for width, height, pixel_ratio, rendering in [
                (390, 844, 1, 'auto'),        # 390 device pixels across
                (1280, 800, 1, 'pixelated'),  # 1066
                (390, 844, 3, 'pixelated'),   # 1170: a phone's
                (640, 480, 1, 'auto'),        # 640
                (600, 450, 1.25, 'pixelated'),  # 750
        ]:
            with self.subTest(width=width, pixel_ratio=pixel_ratio):
                self.page.cdp('Emulation.setDeviceMetricsOverride', width=width, height=height,
                              deviceScaleFactor=pixel_ratio, mobile=False)
                self.page.wait_until("getComputedStyle(document.getElementById('screen'))"
                                     f".imageRendering === '{rendering}'", 2)

    def test_a_keyboard_gets_the_key_words(self):
        words = self.page.visible_text('help')
        self.assertIn('Ctrl-C', words)
        self.assertNotIn('tap', words)

    def test_ctrl_c_ends_the_show_with_exit_code_255(self):
        page = self.page
        page.press_ctrl('c')
        page.wait_until("document.getElementById('screen').dataset.state === 'ended'", 10)
        self.assertEqual(page.canvas.get_attribute('data-exit-code'), '255')
        self.assertTrue(any(row.startswith('^C') for row in page.screen_text()),
                        'no "^C" on the screen')
        self.assertEqual(page.story_lines()[-1:], ['The show was stopped.'])


class CaptionsTest(ServedSiteTest):
    """The CC button: the story's text under the picture, off at first, remembered."""

    def setUp(self):
        self.page = web_page.ShowPage()
        self.addCleanup(self.page.close)
        self.page.open(self.server.origin + '/')
        self.page.wait_for_state('playing', 10)

    def captions(self):
        return self.page.js('document.documentElement.dataset.captions')

    def test_cc_shows_the_story_under_the_picture_and_is_remembered(self):
        page = self.page
        self.assertEqual(self.captions(), 'off')
        self.assertLessEqual(page.box('story')[2:], [1, 1], 'captions shown while CC is off')
        page.driver.find_element(web_page.By.ID, 'captions').click()
        self.assertEqual(self.captions(), 'on')
        self.assertEqual(page.driver.find_element(web_page.By.ID, 'captions')
                         .get_attribute('aria-pressed'), 'true')
        # Between the picture and the key line, overlapping neither.
        _, screen_y, _, screen_height = page.box('screen')
        _, story_y, _, story_height = page.box('story')
        _, help_y, _, _ = page.box('help')
        self.assertGreaterEqual(story_y, screen_y + screen_height)
        self.assertGreaterEqual(help_y, story_y + story_height)
        self.assertGreater(story_height, 60)
        # The first title page's caption, once it has faded in: what the visitor reads is the
        # story's text.
        page.wait_until("document.querySelectorAll('#story > p').length > 0", 10)
        lines = page.story_lines()
        self.assertTrue(lines[0].strip(), lines)
        self.assertEqual(page.visible_text('story').splitlines(), lines)

        page.driver.refresh()
        page.wait_for_state('playing', 10)
        self.assertEqual(self.captions(), 'on', 'CC was forgotten on reloading')
        self.assertIsNotNone(page.visible_text('story'))
        page.driver.find_element(web_page.By.ID, 'captions').click()
        page.driver.refresh()
        page.wait_for_state('playing', 10)
        self.assertEqual(self.captions(), 'off', 'CC off was forgotten on reloading')

    def test_the_keyboard_reaches_cc_with_tab_and_presses_it_without_the_show(self):
        page = self.page
        self.assertEqual(page.js('document.activeElement.id'), 'screen')
        for _ in range(3):
            if page.js('document.activeElement.id') == 'captions':
                break
            page.press(web_page.Keys.TAB)
        self.assertEqual(page.js('document.activeElement.id'), 'captions')
        page.press(web_page.Keys.ENTER)
        self.assertEqual(self.captions(), 'on')
        # The show did not take the key, nor the Tab presses: it would have faded the key line.
        self.assertFalse(page.js("document.getElementById('help').classList.contains('faded')"))

    def test_without_storage_cc_still_works_for_the_page(self):
        # As with storage blocked: a page whose localStorage throws.
        page = self.page
        page.cdp('Page.addScriptToEvaluateOnNewDocument', source=(
            "Object.defineProperty(window, 'localStorage', "
            "{get() { throw new DOMException('blocked', 'SecurityError'); }});"))
        page.driver.refresh()
        page.wait_for_state('playing', 10)
        self.assertEqual(self.captions(), 'off')
        page.driver.find_element(web_page.By.ID, 'captions').click()
        self.assertEqual(self.captions(), 'on')


class PhoneTest(ServedSiteTest):
    """The site on an emulated phone with a touch screen, held on its side and upright."""

    def open_phone(self, width, height):
        page = web_page.ShowPage()
        self.addCleanup(page.close)
        page.emulate_phone(width, height, pixel_ratio=3)
        page.open(self.server.origin + '/')
        page.wait_for_state('playing', 10)
        return page

    def test_on_its_side_the_picture_takes_the_full_height_and_a_tap_unlocks_sound(self):
        page = self.open_phone(844, 390)
        _, y, width, height = page.box('screen')
        self.assertEqual((y, width, height), (0, 520, 390))
        # The key line lies over the picture's foot, in the words of a touch screen.
        words = page.visible_text('help')
        self.assertIn('tap', words)
        self.assertNotIn('Ctrl-C', words)
        self.assertNotIn('double-click', words)
        self.assertEqual(page.js(
            "getComputedStyle(document.getElementById('screen')).imageRendering"), 'pixelated')

        self.assertEqual(page.js('window.ansicomic.audioState()'), 'locked')
        page.tap_picture()
        page.wait_until("window.ansicomic.audioState() === 'running'", 3)
        # Once played with, the key line fades out of the picture's way.
        page.wait_until("getComputedStyle(document.getElementById('help')).opacity === '0'", 3)

    def test_upright_the_key_line_is_under_the_picture(self):
        page = self.open_phone(390, 844)
        _, y, width, height = page.box('screen')
        self.assertEqual((width, height), (390, 292.5))
        _, help_y, _, _ = page.box('help')
        self.assertGreaterEqual(help_y, y + height)

    def turn_captions_on(self, page):
        page.js("localStorage.setItem('ansicomic.captions', 'on')")
        page.driver.refresh()
        page.wait_for_state('playing', 10)

    def test_on_its_side_with_cc_the_captions_lie_over_the_picture_above_the_key_line(self):
        page = self.open_phone(844, 390)
        self.turn_captions_on(page)
        page.wait_until("document.querySelectorAll('#story > p').length > 0", 10)
        _, y, width, height = page.box('screen')
        self.assertEqual((y, width, height), (0, 520, 390))
        _, story_y, _, story_height = page.box('story')
        _, help_y, _, _ = page.box('help')
        self.assertGreater(story_height, 0)
        self.assertLessEqual(story_y + story_height, help_y + 0.5)
        # Once the key line has faded, the captions stand at the picture's foot.
        page.tap_picture()
        page.wait_until("(r => Math.abs(r.bottom - 390) < 0.5)"
                        "(document.getElementById('story').getBoundingClientRect())", 3)

    def test_upright_with_cc_the_captions_are_between_the_picture_and_the_key_line(self):
        page = self.open_phone(390, 844)
        self.turn_captions_on(page)
        _, y, width, height = page.box('screen')
        self.assertEqual(width, 390)
        _, story_y, _, story_height = page.box('story')
        _, help_y, _, _ = page.box('help')
        self.assertGreaterEqual(story_y, y + height)
        self.assertGreaterEqual(help_y, story_y + story_height)


def _corrupt(name, content):
    def breakage(site):
        with open(os.path.join(site, name), 'wb') as file:
            file.write(content)
    return breakage


def _cut(name, keep_fraction):
    def breakage(site):
        path = os.path.join(site, name)
        with open(path, 'rb') as file:
            data = file.read()
        with open(path, 'wb') as file:
            file.write(data[:int(len(data) * keep_fraction)])
    return breakage


def _remove(name):
    return lambda site: os.remove(os.path.join(site, name))


def _switch_off_webassembly(site):
    # As in a browser whose WebAssembly is switched off by policy: the scripts run, it is absent.
    index = os.path.join(site, 'index.html')
    with open(index) as file:
        html = file.read()
    with open(index, 'w') as file:
        file.write(html.replace('<script src="page.js"',
                                '<script>delete window.WebAssembly;</script><script src="page.js"'))


def _without_decompression(site):
    # As in a browser from before 2023, which has WebAssembly but cannot unpack the one file.
    path = os.path.join(site, 'ansicomic.html')
    with open(path) as file:
        html = file.read()
    with open(path, 'w') as file:
        file.write(html.replace('<script>', '<script>delete window.DecompressionStream;</script>'
                                '<script>', 1))


def _damage_one_file(site):
    path = os.path.join(site, 'ansicomic.html')
    with open(path) as file:
        html = file.read()
    start = html.index('id="ansicomic-wasm"')
    middle = html.index('\n', start) + 200
    with open(path, 'w') as file:
        file.write(html[:middle] + 'AAAAAAAA' + html[middle + 8:])


def _as_it_is(site):
    pass


class BrokenPageTest(unittest.TestCase):
    """A page whose show cannot run says why, with data-state="failed", instead of staying
    black and "loading"."""

    CASES = [
        # (name, how the copy of the site is broken, page to open, served (or opened from the
        #  disk), requests that fail, scripts on, words the note must hold, "Try again" shown)
        ('corrupt wasm', _corrupt('ansicomic.wasm', b'<html>404 Not Found</html>'), 'index.html',
         True, [], True, 'ansicomic.wasm arrived damaged', True),
        ('missing wasm', _remove('ansicomic.wasm'), 'index.html', True, [], True,
         'the server answered "404', True),
        ('blocked wasm', _as_it_is, 'index.html', True, ['*ansicomic.wasm'], True,
         'ansicomic.wasm did not arrive', True),
        ('blocked ansicomic.js', _as_it_is, 'index.html', True, ['*ansicomic.js'], True,
         'ansicomic.js, one of its files, did not arrive', True),
        ('blocked page.js', _as_it_is, 'index.html', True, ['*page.js'], True,
         'page.js, one of its files, did not arrive', False),
        ('cut ansicomic.js', _cut('ansicomic.js', 0.5), 'index.html', True, [], True,
         'ansicomic.js arrived damaged or incomplete', True),
        ('no WebAssembly', _switch_off_webassembly, 'index.html', True, [], True,
         'WebAssembly switched off', True),
        ('no JavaScript', _as_it_is, 'index.html', True, [], False, 'needs JavaScript', False),
        ('site from the disk', _as_it_is, 'index.html', False, [], True,
         'Open ansicomic.html instead', True),
        ('one file cut short', _cut('ansicomic.html', 0.5), 'ansicomic.html', False, [], True,
         'this file is incomplete', True),
        ('one file damaged', _damage_one_file, 'ansicomic.html', False, [], True,
         'damaged', True),
        ('one file in an old browser', _without_decompression, 'ansicomic.html', False, [], True,
         'too old to unpack', True),
    ]

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix='ansicomic-broken-site-')
        for number, (_, breakage, *_) in enumerate(cls.CASES):
            folder = os.path.join(cls.root, f'case-{number}')
            shutil.copytree(SITE, folder)
            breakage(folder)
        cls.server = web_page.SiteServer(cls.root)

    @classmethod
    def tearDownClass(cls):
        cls.server.close()
        shutil.rmtree(cls.root, ignore_errors=True)

    def test_each_breakage_shows_its_reason(self):
        for number, (name, _, page_name, served, blocked, scripts, words, again) in enumerate(
                self.CASES):
            with self.subTest(name):
                page = web_page.ShowPage()
                try:
                    if blocked:
                        page.block(*blocked)
                    if not scripts:
                        page.switch_off_scripts()
                    folder = f'case-{number}'
                    page.open(f'{self.server.origin}/{folder}/{page_name}' if served else
                              web_page.file_url(os.path.join(self.root, folder, page_name)))
                    page.wait_for_state('failed', FAILURE_SHOWN_WITHIN_S)
                    notes = [text for text in (page.visible_text('failure'),
                                               page.visible_text('no-script')) if text]
                    self.assertEqual(len(notes), 1, notes)
                    self.assertIn(words, notes[0])
                    self.assertEqual(page.visible_text('again') == 'Try again', again)
                    # No key line speaks of keys that do nothing.
                    self.assertNotIn('pause', page.visible_text('help') or '')
                finally:
                    page.close()


class LoadingTest(unittest.TestCase):
    def test_a_slow_load_says_that_it_is_loading(self):
        server = web_page.SiteServer(SITE)
        self.addCleanup(server.close)
        page = web_page.ShowPage()
        self.addCleanup(page.close)
        page.throttle(50_000)  # bytes a second: the whole site takes about 2.5 s
        page.open(server.origin + '/')
        self.assertEqual(page.state(), 'loading')
        page.wait_until("getComputedStyle(document.getElementById('loading')).visibility === "
                        "'visible' || document.getElementById('screen').dataset.state !== "
                        "'loading'", 5)
        self.assertEqual(page.state(), 'loading', 'loaded before the note could be seen')
        page.wait_for_state('playing', 15)
        self.assertIsNone(page.visible_text('loading'))

    def test_the_one_file_page_plays_when_served(self):
        server = web_page.SiteServer(os.path.dirname(os.path.abspath(ONE_FILE)))
        self.addCleanup(server.close)
        page = web_page.ShowPage()
        self.addCleanup(page.close)
        page.open(f'{server.origin}/{os.path.basename(ONE_FILE)}')
        page.wait_for_state('playing', 5)
        page.wait_until('window.ansicomic.drawings > 10', 5)


if __name__ == '__main__':
    unittest.main(verbosity=2)
