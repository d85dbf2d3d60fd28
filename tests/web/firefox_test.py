#!/usr/bin/python3
"""The web version in headless Firefox (through WebDriver BiDi, firefox_page.py): the one-file
page opened from the disk plays to the first pause, pixel for pixel, and the site of separate
files opened from the disk plays too.

    ANSICOMIC_WEB_ONE_FILE=BUILD/ansicomic.html ANSICOMIC_WEB_SITE=BUILD/site \\
    ANSICOMIC_WEB_REFERENCE=PICTURE.png tests/web/firefox_test.py

tools/test-web.sh runs this beside tests/web/web_test.py, which says more of the variables.
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import firefox_page  # noqa: E402
import web_page  # noqa: E402
import web_test  # noqa: E402


def setUpModule():
    web_test.setUpModule()


class FirefoxTest(unittest.TestCase):
    def setUp(self):
        self.page = firefox_page.FirefoxPage()
        self.addCleanup(self.page.close)

    def test_the_one_file_page_from_the_disk_plays_to_the_first_pause_pixel_for_pixel(self):
        page = self.page
        page.open(web_page.file_url(web_test.ONE_FILE))
        page.wait_for_pause()
        differing = web_test.differing_pixels(
            page.canvas_rgb(top_row=2), web_page.read_png_rgb(web_test.REFERENCE, top_row=2))
        self.assertEqual(differing, 0, f'{differing} pixels differ in rows 2-25')
        # The story's text for screen readers: the lines on the screen, then the prompt.
        self.assertEqual(page.story_lines()[:-1], page.story_rows())
        self.assertIn('pause', page.story_lines()[-1])

    def test_the_site_from_the_disk_plays(self):
        # Firefox lets a page from the disk read the files beside it (Chromium does not, and the
        # page then says to open ansicomic.html: web_test.py's BrokenPageTest).
        page = self.page
        page.open(web_page.file_url(os.path.join(web_test.SITE, 'index.html')))
        page.wait_until('window.ansicomic.drawings > 10', 10)
        self.assertEqual(page.state(), 'playing')

if __name__ == '__main__':
    unittest.main(verbosity=2)
