#!/usr/bin/env python3
"""Makes the one-file page, ansicomic.html: the site's index.html with page.js and ansicomic.js
inline and ansicomic.wasm in it gzip-compressed in base64 (page.js unpacks it), so that it plays
from the disk, from a mail attachment or from any static host, asking nothing of anyone.

    one_file_page.py SITE_DIR OUT.html

SITE_DIR holds index.html, page.js, ansicomic.js and ansicomic.wasm. The same input gives the
same bytes.
"""

import base64
import gzip
import os
import re
import sys


def inline_script(site, name):
    with open(os.path.join(site, name), encoding='utf-8') as file:
        code = file.read()
    # Inside <script>, the HTML parser ends the element at "</script" and changes state at
    # "<!--" and "<script", whatever the JavaScript means by them.
    for bad in ('</script', '<!--', '<script'):
        if bad in code.lower():
            raise SystemExit(f'{name} holds "{bad}", which cannot stand inline in a page')
    return f'<script>\n{code.rstrip()}\n</script>'


def packed_program(site):
    with open(os.path.join(site, 'ansicomic.wasm'), 'rb') as file:
        wasm = file.read()
    packed = base64.b64encode(gzip.compress(wasm, compresslevel=9, mtime=0)).decode('ascii')
    lines = '\n'.join(packed[i:i + 100] for i in range(0, len(packed), 100))
    # A type that no browser runs: the element only holds text.
    return f'<script id="ansicomic-wasm" type="application/gzip;base64">\n{lines}\n</script>'


def replace_tag(html, name, replacement):
    tag = re.compile(r'<script src="' + re.escape(name) + r'"[^>]*>\s*</script>', re.S)
    found = tag.findall(html)
    if len(found) != 1:
        raise SystemExit(f'index.html should load {name} once, with <script src="{name}">')
    return tag.sub(lambda _: replacement, html)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    site, out = sys.argv[1], sys.argv[2]
    with open(os.path.join(site, 'index.html'), encoding='utf-8') as file:
        html = file.read()
    # page.js first, so that it can explain a file cut short anywhere after it; the program
    # before ansicomic.js, which asks for it as soon as it runs.
    html = replace_tag(html, 'page.js',
                       inline_script(site, 'page.js') + '\n' + packed_program(site))
    html = replace_tag(html, 'ansicomic.js', inline_script(site, 'ansicomic.js'))
    temporary = out + '.partial'
    with open(temporary, 'w', encoding='utf-8', newline='\n') as file:
        file.write(html)
    os.replace(temporary, out)


if __name__ == '__main__':
    main()
