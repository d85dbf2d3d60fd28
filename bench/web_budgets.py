#!/usr/bin/python3
"""The web version's budgets, measured in headless Chromium on this machine:

- the site's size, each file gzip-compressed (level 9) as a server would send it;
- the time from navigation to the first picture on the canvas (fresh browser profile each time);
- the browser's CPU time while the show waits at its first pause prompt (every process of the
  browser, from /proc, over 10 s);
- when the first pause prompt shows, on the show's clock, against the sum of the delays before
  it (36.651 s);
- the whole show's length against the sum of its delays plus the time it waited for keys;
- for comparison, the CPU time of a bare page whose canvas changes a few cells 5, 20 and 60
  times a second: what Chromium itself takes to put a changing canvas on the screen.

    bench/web_budgets.py SITE_DIR        (tools/measure-web.sh builds the site and runs this)
"""

import gzip
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
import web_page  # noqa: E402

FIRST_PAUSE_MS = 36651
FIRST_FRAME_RUNS = 5
CPU_WINDOW_S = 10


def site_size(site):
    print('Site, gzip -9 per file:')
    total = 0
    for name in sorted(os.listdir(site)):
        with open(os.path.join(site, name), 'rb') as file:
            data = file.read()
        packed = len(gzip.compress(data, 9))
        total += packed
        print(f'  {name:16} {len(data):8,} bytes, {packed:8,} gzip')
    print(f'  whole site       {total:8,} bytes gzip ({total / 1024:.1f} KiB; budget 250 KB)')


def first_frame(server):
    times = []
    for _ in range(FIRST_FRAME_RUNS):
        page = web_page.ShowPage(server.origin)
        try:
            page.open()
            page.wait_until('window.ansicomic.firstFrameMs !== null', 10)
            times.append(page.js('window.ansicomic.firstFrameMs'))
        finally:
            page.close()
    listed = ', '.join(f'{t:.0f}' for t in times)
    print(f'First frame after navigation: median {statistics.median(times):.0f} ms, '
          f'worst {max(times):.0f} ms ({listed}; budget 500 ms)')


def _browser_processes(root):
    children = {}
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open(f'/proc/{entry}/stat') as file:
                fields = file.read().rsplit(')', 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def _cpu_ticks(pids):
    ticks = 0
    for pid in pids:
        try:
            with open(f'/proc/{pid}/stat') as file:
                fields = file.read().rsplit(')', 1)[1].split()
            ticks += int(fields[11]) + int(fields[12])  # utime, stime
        except OSError:
            pass
    return ticks


def browser_cpu(page, where, drawings=True):
    pids = _browser_processes(page.driver.service.process.pid)
    hz = os.sysconf('SC_CLK_TCK')
    drawn_before = page.js('window.ansicomic.drawings') if drawings else 0
    before, start = _cpu_ticks(pids), time.monotonic()
    time.sleep(CPU_WINDOW_S)
    used = (_cpu_ticks(pids) - before) / hz
    elapsed = time.monotonic() - start
    rate = ''
    if drawings:
        drawn = page.js('window.ansicomic.drawings') - drawn_before
        rate = f'; {drawn / elapsed:.0f} canvas drawings a second; budget 5 %'
    print(f'Browser CPU {where}: {100 * used / elapsed:.1f} % of a core ({used:.2f} s in '
          f'{elapsed:.1f} s, {len(pids)} processes{rate})')


# A bare canvas the size of the show's, five cells of which change colour `rate` times a second
# at animation frames, as the pause prompt's do.
_BARE_CANVAS_PAGE = '''<!doctype html><html><body style="margin:0;background:#000">
<canvas id="screen" width="720" height="400" style="width:787px;height:590px"></canvas>
<script>
const context = document.getElementById('screen').getContext('2d', {alpha: false});
const rate = Number(location.hash.slice(1));
let bright = false, asked = false;
setInterval(() => {
  if (asked) return;
  asked = true;
  requestAnimationFrame(() => {
    asked = false;
    bright = !bright;
    context.fillStyle = bright ? '#ff55ff' : '#aa00aa';
    context.fillRect(324, 0, 45, 16);
  });
}, 1000 / rate);
</script></body></html>'''


def bare_canvas():
    folder = tempfile.mkdtemp(prefix='ansicomic-bare-canvas-')
    try:
        with open(os.path.join(folder, 'index.html'), 'w') as file:
            file.write(_BARE_CANVAS_PAGE)
        server = web_page.SiteServer(folder)
        try:
            for rate in (5, 20, 60):
                page = web_page.ShowPage(server.origin)
                try:
                    page.driver.get(f'{server.origin}/index.html#{rate}')
                    time.sleep(2)
                    browser_cpu(page, f'for a bare canvas changed {rate} times a second',
                                drawings=False)
                finally:
                    page.close()
        finally:
            server.close()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def whole_show(server):
    page = web_page.ShowPage(server.origin)
    try:
        page.open()
        first_pause_ms = page.wait_for_pause(90)
        print(f'First pause prompt at {first_pause_ms / 1000:.3f} s on the show\'s clock '
              f'({first_pause_ms - FIRST_PAUSE_MS:+.0f} ms against {FIRST_PAUSE_MS / 1000:.3f} s; '
              f'budget ±100 ms)')

        browser_cpu(page, 'at the first pause prompt')

        while not page.wait_for_key_wait_or_end():
            if page.js('window.ansicomic.waitingForKey'):
                browser_cpu(page, 'at the final picture (a key wait without a prompt)')
            page.press_past_key_wait()
        timing = page.js('window.ansicomic.timing')
        ideal = timing['delaySumMs'] + timing['keyWaitsMs']
        print(f'Whole show: {timing["lengthMs"] / 1000:.3f} s against {ideal / 1000:.3f} s '
              f'(delays {timing["delaySumMs"] / 1000:.3f} s + key waits '
              f'{timing["keyWaitsMs"] / 1000:.3f} s): '
              f'{100 * (timing["lengthMs"] - ideal) / ideal:+.3f} % (budget 0.1 %)')
    finally:
        page.close()


def main():
    site = sys.argv[1]
    site_size(site)
    server = web_page.SiteServer(site)
    try:
        first_frame(server)
        whole_show(server)
    finally:
        server.close()
    bare_canvas()


if __name__ == '__main__':
    main()
