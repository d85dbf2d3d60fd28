#!/usr/bin/python3
"""Takes a screenshot of the web version in headless Chromium at scene 1's first pause prompt:
the one-file page opened from the disk, the whole page as a 1024x768 headless browser window
shows it (a 1024x625 viewport).

    tools/web_screenshot.py ONE_FILE.html OUT.png    (tools/web-screenshot.sh builds and runs this)
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
import web_page  # noqa: E402


def main():
    one_file, out = sys.argv[1], sys.argv[2]
    page = web_page.ShowPage()
    try:
        page.open(web_page.file_url(one_file))
        page.wait_for_pause(90)
        page.canvas_rgb()  # returns once the canvas has had two animation frames to show it
        if not page.driver.save_screenshot(out):
            raise SystemExit(f'could not write {out}')
    finally:
        page.close()


if __name__ == '__main__':
    main()
