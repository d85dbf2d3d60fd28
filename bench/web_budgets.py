#!/usr/bin/python3
"""The web version's budgets, measured in headless Chromium on this machine:

- the one-file page's size, as it is and gzip-compressed (level 9), and the site's files;
- the time from navigation to the first picture on the canvas, for the one-file page opened
  from the disk and for the site served (a fresh browser each time);
- the browser's CPU, side by side in one run with two peers in browsers of their own: the show
  (the one-file page) against asciinema-player playing the recorder's asciicast of the same show,
  while both type scene 1's narration and while both stand at its first pause prompt; and at the
  prompt against a bare page whose canvas of the same size is drawn in the same cells at the same
  rate as the show's. Each browser's CPU is every process of it, from /proc, over the same
  windows; the ratios are medians of the windows' ratios;
- when the first pause prompt shows, on the show's clock, against the sum of the delays before
  it (36.651 s), and the whole show's length against the sum of its delays plus the time it
  waited for keys.

    bench/web_budgets.py OUT_DIR        (tools/measure-web.sh builds everything and runs this)

OUT_DIR is tools/build-web.sh's: ansicomic.html and site/, with peer/ made by measure-web.sh:
show.cast (ansicomic-record --key-delay 60000 --out) and node_modules/asciinema-player.
"""

import gzip
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
import web_page  # noqa: E402

FIRST_PAUSE_MS = 36651
# The cast holds each pause for a minute, so the player stands at the first prompt (from
# 36.651 s) as long as the windows there take.
CAST_PAUSE_ENDS_MS = FIRST_PAUSE_MS + 60000
TYPING_FROM_MS, TYPING_TO_MS = 26000, 34000  # scene 1's narration types from 24 s to 36 s
FIRST_PICTURE_RUNS = 5
WINDOWS = 6
WINDOW_S = 8
SHOW_RATE_S = 3

ONE_FILE_AIM, ONE_FILE_GZIP_AIM = 100_000, 60_000
PLAYER_RATIO_BUDGET, BARE_RATIO_BUDGET = 0.5, 1.25


def sizes(out):
    with open(os.path.join(out, 'ansicomic.html'), 'rb') as file:
        page = file.read()
    packed = len(gzip.compress(page, 9))
    print(f'ansicomic.html: {len(page):,} bytes (aim {ONE_FILE_AIM:,}), {packed:,} gzip -9 '
          f'(aim {ONE_FILE_GZIP_AIM:,})')
    site = os.path.join(out, 'site')
    names = sorted(name for name in os.listdir(site) if name != 'ansicomic.html')
    total = 0
    parts = []
    for name in names:
        with open(os.path.join(site, name), 'rb') as file:
            data = file.read()
        packed = len(gzip.compress(data, 9))
        total += packed
        parts.append(f'{name} {len(data):,} / {packed:,}')
    print(f'site, bytes / gzip -9 per file: {"; ".join(parts)}; {total:,} gzip in all')


def first_picture(url, where):
    times = []
    for _ in range(FIRST_PICTURE_RUNS):
        page = web_page.ShowPage()
        try:
            page.open(url)
            page.wait_until('window.ansicomic.firstFrameMs !== null', 10)
            times.append(page.js('window.ansicomic.firstFrameMs'))
        finally:
            page.close()
    listed = ', '.join(f'{t:.0f}' for t in times)
    print(f'First picture after navigation, {where}: median {statistics.median(times):.0f} ms, '
          f'worst {max(times):.0f} ms ({listed})')


# ---- CPU ------------------------------------------------------------------------------------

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


def _cpu_seconds(pids):
    ticks = 0
    for pid in pids:
        try:
            with open(f'/proc/{pid}/stat') as file:
                fields = file.read().rsplit(')', 1)[1].split()
            ticks += int(fields[11]) + int(fields[12])  # utime, stime
        except OSError:
            pass
    return ticks / os.sysconf('SC_CLK_TCK')


def cpu_side_by_side(pages, seconds):
    """Each page's browser's CPU over the same `seconds`, in % of a core."""
    trees = [_browser_processes(page.driver.service.process.pid) for page in pages]
    before = [_cpu_seconds(tree) for tree in trees]
    start = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    return [100 * (_cpu_seconds(tree) - used) / elapsed for tree, used in zip(trees, before)]


# The peer pages, written beside the cast and the player. The player shows the cast at the
# width of the show's canvas; the bare page is a canvas of the show's size and pixel rendering,
# drawn once started.
_PLAYER_PAGE = '''<!doctype html><html><head><meta charset="utf-8">
<link rel="stylesheet" href="node_modules/asciinema-player/dist/bundle/asciinema-player.css">
</head><body style="margin:0;background:#000">
<div id="player" style="width:{width}px;margin:auto"></div>
<script src="node_modules/asciinema-player/dist/bundle/asciinema-player.min.js"></script>
<script>
window.player = AsciinemaPlayer.create('show.cast', document.getElementById('player'),
                                       {{autoPlay: true}});
</script></body></html>'''

_BARE_PAGE = '''<!doctype html><html><body style="margin:0;background:#000;display:flex;
align-items:center;justify-content:center;height:100vh">
<canvas id="screen" width="720" height="400"
        style="width:{width}px;height:{height}px;image-rendering:{rendering}"></canvas>
<script>
const context = document.getElementById('screen').getContext('2d', {{alpha: false}});
function image(r, g, b) {{
  const data = new ImageData(720, 400);
  for (let i = 0; i < data.data.length; i += 4) data.data.set([r, g, b, 255], i);
  return data;
}}
const images = [image(255, 85, 255), image(170, 0, 170)];
// As the show's page does: a timer, an animation frame, and the rectangle put on the canvas.
window.start = function (rate, x, y, width, height) {{
  let shown = 0, asked = false;
  setInterval(() => {{
    if (asked) return;
    asked = true;
    requestAnimationFrame(() => {{
      asked = false;
      shown = 1 - shown;
      context.putImageData(images[shown], 0, 0, x, y, width, height);
    }});
  }}, 1000 / rate);
}};
</script></body></html>'''


def _player_time(player):
    return player.js('window.player.getCurrentTime()')


def side_by_side(out):
    """Measures the CPU budgets; returns the show's page, which then stands at the first pause
    prompt, with the show's clock when the prompt appeared."""
    peer = os.path.join(out, 'peer')
    show = web_page.ShowPage()
    player = web_page.ShowPage()
    bare = web_page.ShowPage()
    server = web_page.SiteServer(peer)
    show.open(web_page.file_url(os.path.join(out, 'ansicomic.html')))
    _, _, width, height = show.box('screen')
    rendering = show.js("getComputedStyle(document.getElementById('screen')).imageRendering")
    for name, template in (('player.html', _PLAYER_PAGE), ('bare.html', _BARE_PAGE)):
        with open(os.path.join(peer, name), 'w') as file:
            file.write(template.format(width=width, height=height, rendering=rendering))
    player.open(f'{server.origin}/player.html')
    bare.open(f'{server.origin}/bare.html')
    player.wait_until('window.player.getCurrentTime() > 0', 20)
    print(f'Side by side: the show (the one-file page), asciinema-player 3.19 playing the cast, '
          f'a bare canvas; each shown {width:.0f}x{height:.0f} CSS pixels')

    show.wait_until('window.ansicomic.showClock() - window.ansicomic.showStartMs >= '
                    f'{TYPING_FROM_MS}', 60)
    player_from = _player_time(player)
    show_cpu, player_cpu = cpu_side_by_side([show, player], (TYPING_TO_MS - TYPING_FROM_MS) / 1000)
    print(f'While typing scene 1 (show {TYPING_FROM_MS / 1000:.0f}-{TYPING_TO_MS / 1000:.0f} s, '
          f'player from {player_from:.1f} s): show {show_cpu:.1f} %, player {player_cpu:.1f} %: '
          f'{show_cpu / player_cpu:.2f}x the player')

    first_pause_ms = show.wait_for_pause(90)
    time.sleep(1)
    drawn_before = show.js('window.ansicomic.drawings')
    start = time.monotonic()
    time.sleep(SHOW_RATE_S)
    rate = (show.js('window.ansicomic.drawings') - drawn_before) / (time.monotonic() - start)
    area = show.js('window.ansicomic.lastDrawing')
    bare.js(f'window.start({rate}, {area["x"]}, {area["y"]}, {area["width"]}, '
            f'{area["height"]})')
    time.sleep(1)
    player_at = _player_time(player) * 1000
    assert FIRST_PAUSE_MS <= player_at and player_at + WINDOWS * WINDOW_S * 1000 < \
        CAST_PAUSE_ENDS_MS, f'the player is at {player_at / 1000:.1f} s, not at the first pause'
    print(f'At the first pause prompt (player from {player_at / 1000:.1f} s), the show drawing '
          f'{rate:.1f} times a second, {area["width"]}x{area["height"]} pixels at '
          f'({area["x"]}, {area["y"]}), and the bare canvas the same; {WINDOWS} windows of '
          f'{WINDOW_S} s, CPU in % of a core:')
    to_player, to_bare = [], []
    for _ in range(WINDOWS):
        show_cpu, player_cpu, bare_cpu = cpu_side_by_side([show, player, bare], WINDOW_S)
        to_player.append(show_cpu / player_cpu)
        to_bare.append(show_cpu / bare_cpu)
        print(f'  show {show_cpu:5.1f}   player {player_cpu:5.1f}   bare {bare_cpu:5.1f}   '
              f'show/player {to_player[-1]:.2f}   show/bare {to_bare[-1]:.2f}')
    player_ratio, bare_ratio = statistics.median(to_player), statistics.median(to_bare)
    print(f'At the pause: {player_ratio:.2f}x asciinema-player (budget {PLAYER_RATIO_BUDGET}), '
          f'{bare_ratio:.2f}x the bare canvas (budget {BARE_RATIO_BUDGET}): medians')
    player.close()
    bare.close()
    server.close()
    return show, first_pause_ms


def whole_show(show, first_pause_ms):
    print(f'First pause prompt at {first_pause_ms / 1000:.3f} s on the show\'s clock '
          f'({first_pause_ms - FIRST_PAUSE_MS:+.0f} ms against {FIRST_PAUSE_MS / 1000:.3f} s; '
          f'budget ±100 ms)')
    while not show.wait_for_key_wait_or_end():
        show.press_past_key_wait()
    timing = show.js('window.ansicomic.timing')
    ideal = timing['delaySumMs'] + timing['keyWaitsMs']
    print(f'Whole show: {timing["lengthMs"] / 1000:.3f} s against {ideal / 1000:.3f} s '
          f'(delays {timing["delaySumMs"] / 1000:.3f} s + key waits '
          f'{timing["keyWaitsMs"] / 1000:.3f} s): '
          f'{100 * (timing["lengthMs"] - ideal) / ideal:+.3f} % (budget 0.1 %)')


def main():
    out = sys.argv[1]
    sizes(out)
    first_picture(web_page.file_url(os.path.join(out, 'ansicomic.html')),
                  'the one-file page from the disk')
    server = web_page.SiteServer(os.path.join(out, 'site'))
    try:
        first_picture(server.origin + '/', 'the site served from 127.0.0.1')
    finally:
        server.close()
    show, first_pause_ms = side_by_side(out)
    try:
        whole_show(show, first_pause_ms)
    finally:
        show.close()


if __name__ == '__main__':
    main()
