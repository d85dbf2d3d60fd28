#!/usr/bin/python3
"""The interpreter against libvterm, whole process against whole process, in one run.

The input is the show's eight pages as a terminal would get them (each page started with ESC[H,
its 25 lines ended by CR LF), repeated to 64 MiB. `ansicomic-dump` feeds it through the
interpreter; `ansicomic_bench_vterm_dump` (bench/vterm_dump.cpp) feeds it to libvterm's screen
in the same 64 KiB blocks. Each reads standard input to the end and prints the screen. The two
run in turn, RUNS times each, on one CPU; the figures are medians of each process's CPU time
(user + system) and of its wall time, and their ratio.

    bench/ansi_vs_libvterm.py BUILD_DIR [RUNS] [CPU]      (RUNS: 11, CPU: the last one)
"""

import glob
import os
import statistics
import subprocess
import sys
import tempfile
import time

INPUT_BYTES = 64 * 1024 * 1024
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')


def show_pages():
    pages = []
    for name in sorted(glob.glob(os.path.join(ROOT, 'src', 'show', 'content', '*.ans'))):
        with open(name, 'rb') as f:
            lines = f.read().split(b'\n')[:25]
        pages.append(b'\x1b[H' + b'\r\n'.join(lines))
    unit = b''.join(pages)
    return (unit * (INPUT_BYTES // len(unit) + 1))[:INPUT_BYTES]


def run(argv, input_path, cpu):
    """CPU seconds (user + system) and wall seconds of one whole run."""
    with open(input_path, 'rb') as stdin:
        start = time.perf_counter()
        process = subprocess.Popen(['taskset', '-c', str(cpu)] + argv, stdin=stdin,
                                   stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f'{argv[0]} failed')
    return usage.ru_utime + usage.ru_stime, wall


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 11
    cpu = int(sys.argv[3]) if len(sys.argv) > 3 else os.cpu_count() - 1
    programs = {
        'ansicomic-dump': [os.path.join(build, 'src', 'ansicomic-dump')],
        'libvterm': [os.path.join(build, 'bench', 'ansicomic_bench_vterm_dump')],
    }
    figures = {name: ([], []) for name in programs}
    with tempfile.TemporaryDirectory() as folder:
        input_path = os.path.join(folder, 'pages64.ans')
        with open(input_path, 'wb') as f:
            f.write(show_pages())
        for name, argv in programs.items():  # once each beforehand: the file into the page cache
            run(argv, input_path, cpu)
        for _ in range(runs):
            for name, argv in programs.items():
                cpu_s, wall_s = run(argv, input_path, cpu)
                figures[name][0].append(cpu_s)
                figures[name][1].append(wall_s)
    medians = {name: (statistics.median(c), statistics.median(w)) for name, (c, w) in figures.items()}
    mib = INPUT_BYTES / (1024 * 1024)
    print(f'{mib:.0f} MiB of the show\'s pages, {runs} runs each on CPU {cpu}, medians:')
    for name, (cpu_s, wall_s) in medians.items():
        print(f'  {name:16} CPU {cpu_s:6.3f} s   wall {wall_s:6.3f} s   {mib / wall_s:7.0f} MiB/s')
    ours, peer = medians['ansicomic-dump'], medians['libvterm']
    print(f'libvterm / ansicomic-dump: CPU {peer[0] / ours[0]:.2f}x   wall {peer[1] / ours[1]:.2f}x')


if __name__ == '__main__':
    main()
