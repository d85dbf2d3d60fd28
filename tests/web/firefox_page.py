"""The web version in a real headless Firefox, driven through WebDriver BiDi: Firefox speaks it
itself on a WebSocket (--remote-debugging-port), so no driver program is needed. The WebSocket
client is python3-websocket.

FirefoxPage opens a page and watches it as web_page.ShowPage does in Chromium (the same
web_page.Watching). Firefox is looked for on PATH (firefox-esr, firefox), or taken from
ANSICOMIC_FIREFOX.
"""

import itertools
import json
import re
import shutil
import subprocess
import tempfile
import threading

import websocket

import web_page

# Quiet and fast in a fresh profile: no first-run pages, no checks that reach the network.
_PREFERENCES = {
    'browser.shell.checkDefaultBrowser': False,
    'browser.startup.homepage_override.mstone': 'ignore',
    'datareporting.policy.dataSubmissionEnabled': False,
    'app.update.disabledForTesting': True,
    'toolkit.telemetry.reportingpolicy.firstRun': False,
    'network.captive-portal-service.enabled': False,
    'browser.safebrowsing.update.enabled': False,
}


class FirefoxPage(web_page.Watching):
    def __init__(self):
        self._profile = tempfile.mkdtemp(prefix='ansicomic-firefox-')
        with open(f'{self._profile}/user.js', 'w') as file:
            for name, value in _PREFERENCES.items():
                file.write(f'user_pref({json.dumps(name)}, {json.dumps(value)});\n')
        program = web_page.find_program('ANSICOMIC_FIREFOX', ['firefox-esr', 'firefox'])
        self._process = subprocess.Popen(
            [program, '--headless', '--no-remote', '--profile', self._profile,
             '--remote-debugging-port=0', '--window-size=1024,768'],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        address = None
        for line in self._process.stderr:
            found = re.search(r'WebDriver BiDi listening on (ws://\S+)', line)
            if found:
                address = found.group(1)
                break
        if address is None:
            self.close()
            raise RuntimeError(f'{program} did not offer WebDriver BiDi')
        # Firefox goes on writing to standard error; a full pipe would stop it.
        threading.Thread(target=_drain, args=(self._process.stderr,), daemon=True).start()
        # Firefox refuses connections that name an origin, as a web page's would.
        self._socket = websocket.create_connection(address + '/session', suppress_origin=True,
                                                   timeout=300)
        self._ids = itertools.count(1)
        self._command('session.new', capabilities={})
        tree = self._command('browsingContext.getTree')
        self._context = tree['contexts'][0]['context']

    def _command(self, method, **params):
        number = next(self._ids)
        self._socket.send(json.dumps({'id': number, 'method': method, 'params': params}))
        while True:
            message = json.loads(self._socket.recv())
            if message.get('id') != number:
                continue  # an event
            if message.get('type') == 'error':
                raise RuntimeError(f'{method}: {message.get("error")}: {message.get("message")}')
            return message['result']

    def _value(self, result):
        if result.get('type') == 'exception':
            raise RuntimeError(result['exceptionDetails'].get('text', 'a script failed'))
        return _plain(result['result'])

    def open(self, url):
        self._command('browsingContext.navigate', context=self._context, url=url,
                      wait='complete')

    def js(self, expression):
        return self._value(self._command('script.evaluate', expression=f'({expression})',
                                         target={'context': self._context}, awaitPromise=True))

    def call(self, function, *arguments):
        return self._value(self._command(
            'script.callFunction', functionDeclaration=function,
            arguments=[_remote(argument) for argument in arguments],
            target={'context': self._context}, awaitPromise=True))

    def close(self):
        if getattr(self, '_socket', None) is not None:
            try:
                self._command('session.end')
            except (OSError, RuntimeError, websocket.WebSocketException):
                pass
            self._socket.close()
        self._process.terminate()
        try:
            self._process.wait(10)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
        self._process.stderr.close()
        shutil.rmtree(self._profile, ignore_errors=True)


def _drain(stream):
    for _ in stream:
        pass


def _remote(value):
    """A Python value as BiDi's LocalValue."""
    if value is None:
        return {'type': 'null'}
    if isinstance(value, bool):
        return {'type': 'boolean', 'value': value}
    if isinstance(value, (int, float)):
        return {'type': 'number', 'value': value}
    if isinstance(value, str):
        return {'type': 'string', 'value': value}
    raise TypeError(f'cannot hand {value!r} to the page')


def _plain(remote):
    """BiDi's RemoteValue as a Python value (the kinds that the tests read back)."""
    kind = remote['type']
    if kind in ('undefined', 'null'):
        return None
    if kind in ('string', 'boolean'):
        return remote['value']
    if kind == 'number':
        value = remote['value']
        return value if isinstance(value, (int, float)) else float(value)  # NaN, Infinity
    if kind == 'array':
        return [_plain(item) for item in remote.get('value', [])]
    if kind == 'object':
        return {_plain_key(key): _plain(item) for key, item in remote.get('value', [])}
    raise TypeError(f'the page gave back a {kind}')


def _plain_key(key):
    return key if isinstance(key, str) else _plain(key)
