#!/usr/bin/python3
"""The web version in headless Chromium: the page served from 127.0.0.1, watched and played
through WebDriver with real key presses and clicks.

    ANSICOMIC_WEB_SITE=BUILD/site ANSICOMIC_WEB_REFERENCE=PICTURE.png tests/web/web_test.py

ANSICOMIC_WEB_REFERENCE is the native rasteriser's picture of the first pause prompt
(`ansicomic-record --aspect raw --png DIR` writes it as DIR/06-scene-1-pause-1.png, one pixel
per dot). tools/test-web.sh builds both and runs this.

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

SITE = os.environ.get('ANSICOMIC_WEB_SITE', '')
REFERENCE = os.environ.get('ANSICOMIC_WEB_REFERENCE', '')

# Where the logo page stands fully faded in and held (its hold ends about 5.2 s into the show).
LOGO_HELD_AT_MS = 3600
HIDDEN_FOR_S = 3.0


def setUpModule():
    if not os.path.isfile(os.path.join(SITE, 'index.html')):
        raise unittest.SkipTest('ANSICOMIC_WEB_SITE does not name a built site (tools/build-web.sh)')


class WholeShowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = web_page.SiteServer(SITE)
        cls.page = web_page.ShowPage(cls.server.origin)
        cls.page.open()

    @classmethod
    def tearDownClass(cls):
        cls.page.close()
        cls.server.close()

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
        canvas = page.canvas_rgb(top_row=2)
        reference = web_page.read_png_rgb(REFERENCE, top_row=2)
        self.assertEqual(len(canvas), len(reference))
        differing = sum(1 for i in range(0, len(canvas), 3) if canvas[i:i + 3] != reference[i:i + 3])
        self.assertEqual(differing, 0, f'{differing} pixels differ in rows 2-25')

    def test_3_a_key_ends_a_pause(self):
        page = self.page
        page.press(' ')
        page.wait_for_pause_to_end(5)
        # The story goes on: the next line is typed where the pause cleared the text rows.
        page.wait_until("window.ansicomic.screenRow(15).trim() !== ''", 10)

    def test_4_the_first_key_lets_the_bell_sound(self):
        page = self.page
        # Browsers let a page make sound only after a key or a click; test_3 pressed one.
        self.assertNotEqual(page.js('window.ansicomic.audioState()'), 'locked')
        # The show itself never rings the bell; the page's bell is what the console's BEL calls.
        page.js('window.ansicomic.beep()')
        self.assertEqual(page.js('window.ansicomic.pitchHz'), 896)
        page.wait_until('window.ansicomic.pitchHz === 0', 2)

    def test_5_a_click_ends_a_pause(self):
        page = self.page
        page.wait_for_pause()
        page.click_picture()
        page.wait_for_pause_to_end(5)

    def test_6_plays_to_the_end_with_keys(self):
        page = self.page
        while not page.wait_for_key_wait_or_end():
            page.press_past_key_wait()
        self.assertEqual(page.canvas.get_attribute('data-exit-code'), '0')
        self.assertTrue(page.js("!document.getElementById('again').hidden"),
                        'the page does not offer to play again')

    def test_7_no_request_goes_to_another_host(self):
        urls = self.page.requested_urls()
        self.assertTrue(any(url.endswith('/ansicomic.wasm') for url in urls), urls)
        ours = web_page.host_of(self.server.origin)
        others = [url for url in urls if not url.startswith('data:') and web_page.host_of(url) != ours]
        self.assertEqual(others, [])


class FreshPageTest(unittest.TestCase):
    """Each test on a page of its own, a second into the show."""

    def setUp(self):
        self.server = web_page.SiteServer(SITE)
        self.page = web_page.ShowPage(self.server.origin)
        self.page.open()
        self.page.wait_until(
            'window.ansicomic.showClock() - window.ansicomic.showStartMs >= 1000', 30)

    def tearDown(self):
        self.page.close()
        self.server.close()

    def test_the_bell_is_silent_before_any_key_or_click(self):
        # Browsers let a page make sound only after a key or a click.
        self.assertEqual(self.page.js('window.ansicomic.audioState()'), 'locked')
        self.page.js('window.ansicomic.beep()')
        self.assertEqual(self.page.js('window.ansicomic.pitchHz'), 0)

    def test_a_picture_shown_smaller_is_smoothed_and_a_larger_one_is_not(self):
        # Hard pixel edges below 720 pixels wide drop columns of the letters.
        for width, height, rendering in [(390, 844, 'auto'), (1280, 800, 'pixelated')]:
            with self.subTest(width=width):
                self.page.driver.set_window_size(width, height)
                time.sleep(0.3)
                self.assertEqual(self.page.js(
                    "getComputedStyle(document.getElementById('screen')).imageRendering"), rendering)

    def test_ctrl_c_ends_the_show_with_exit_code_255(self):
        page = self.page
        page.press_ctrl('c')
        page.wait_until("document.getElementById('screen').dataset.state === 'ended'", 10)
        self.assertEqual(page.canvas.get_attribute('data-exit-code'), '255')
        self.assertTrue(any(row.startswith('^C') for row in page.screen_text()),
                        'no "^C" on the screen')


def _corrupt_wasm(site):
    with open(os.path.join(site, 'ansicomic.wasm'), 'wb') as file:
        file.write(b'<html>404 Not Found</html>')  # what a misconfigured server sends


def _remove(name):
    return lambda site: os.remove(os.path.join(site, name))


def _switch_off_webassembly(site):
    # As in a browser whose WebAssembly is switched off by policy: the scripts run, it is absent.
    index = os.path.join(site, 'index.html')
    with open(index) as file:
        html = file.read()
    with open(index, 'w') as file:
        file.write(html.replace('<script src="page.js">',
                                '<script>delete window.WebAssembly;</script><script src="page.js">'))


class BrokenSiteTest(unittest.TestCase):
    """A page whose show cannot run says so, instead of staying black and "loading"."""

    CASES = [
        # (name, how the site is broken, words the note must hold)
        ('corrupt-wasm', _corrupt_wasm, 'could not start'),
        ('missing-wasm', _remove('ansicomic.wasm'), 'could not start'),
        ('missing-js', _remove('ansicomic.js'), 'ansicomic.js did not load'),
        ('no-webassembly', _switch_off_webassembly, 'WebAssembly'),
    ]

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix='ansicomic-broken-site-')
        for name, breakage, _ in cls.CASES:
            shutil.copytree(SITE, os.path.join(cls.root, name))
            breakage(os.path.join(cls.root, name))
        cls.server = web_page.SiteServer(cls.root)
        cls.page = web_page.ShowPage(cls.server.origin)

    @classmethod
    def tearDownClass(cls):
        cls.page.close()
        cls.server.close()
        shutil.rmtree(cls.root, ignore_errors=True)

    def test_each_breakage_shows_a_note(self):
        page = self.page
        for name, _, words in self.CASES:
            with self.subTest(name):
                page.origin = f'{self.server.origin}/{name}'
                page.open()
                # Not page.wait_until: that reads the show's clock, which never started here.
                deadline = time.monotonic() + 10
                while page.state() != 'failed' and time.monotonic() < deadline:
                    time.sleep(0.05)
                self.assertEqual(page.state(), 'failed')
                self.assertTrue(page.driver.find_element(web_page.By.ID, 'failure').is_displayed())
                self.assertIn(words, page.js("document.getElementById('failure').textContent"))
                self.assertTrue(page.driver.find_element(web_page.By.ID, 'again').is_displayed())


if __name__ == '__main__':
    unittest.main(verbosity=2)
