#!/usr/bin/env python3
"""The scenario runner as a program: exit codes for faulty scripts, comments and CR LF lines, JSON dumps."""
import json
import subprocess
import sys
import tempfile

SIM = sys.argv[1]
failures = 0


def run(script):
    with tempfile.TemporaryDirectory() as folder:
        p = subprocess.run([SIM, '--folder', folder], input=script.encode('utf-8'), capture_output=True, timeout=60)
        return p.returncode, p.stdout.decode('utf-8'), p.stderr.decode('utf-8')


def check(name, script, code, test=None):
    global failures
    got, out, err = run(script)
    ok = got == code
    if ok and test:
        try:
            ok = test([json.loads(l) for l in out.splitlines() if l.strip()])
        except Exception as e:  # noqa: BLE001 - any failure of the check is a failed case
            ok, err = False, f'{err}\n{e!r}'
    print(('ok   ' if ok else 'FAIL ') + name + ('' if ok else f': exit {got}, stderr {err.strip()[:300]}'))
    failures += 0 if ok else 1


check('empty script', '', 0)
check('comments, blank lines, CR LF', '# comment\r\n   \r\n  # indented\r\nstart\r\ndump\r\n', 0,
      lambda d: d[0]['loaded'] == ['frmMain'] and d[0]['ended'] is False)
check('dump before start', 'dump\n', 0, lambda d: d[0]['loaded'] == [] and d[0]['ended'] is False
      and len(d[0]['SkorTablosu']) == 10 and d[0]['SkorTablosu'][0] == {'name': '', 'score': None})
check('unknown command', 'start\nfly\n', 2)
check('unknown screen', 'show frmNope\n', 2)
check('unknown control', 'start\nclick imgNope 1\n', 2)
check('index on a plain control', 'start\nmousemove Image1 3\n', 2)
check('missing element', 'start\nclick imgButton 9\n', 2)
check('timer that is no timer', 'start\nclick imgButton 4\ntimer Label1\n', 2)
check('timer count below 1', 'start\nclick imgButton 4\ntimer tmrSec 0\n', 2)
check('timer of an unloaded screen is dropped', 'start\ntimer tmrSec 5\ndump\n', 0)
check('rng outside [0, 1)', 'rng 0.5 1\n', 2)
check('event for a screen not loaded', 'start\nkeydown frmOyun 37\n', 2)
check('command after the end', 'start\nclose frmMain\ndump\nstart\n', 2)
check('input box with nothing queued',
      'start\nclick imgButton 4\nkeypress frmOyun 13\nkeypress frmOyun 13\nkeypress frmOyun 13\n'
      'rng 0 0.015 0.43005\ntimer tmrSec 1\ntimer tmrHareket 1084\n'
      'keypress frmOyun 13\nkeypress frmOyun 13\n', 3)
check('seeded draws are repeatable', 'seed 42\nstart\nclick imgButton 4\ntimer tmrSec 40\ndump\n', 0,
      lambda d: d[0]['screens']['frmOyun']['vars']['copSayisi'] == 7)
check('every control carries every key', 'start\nclick imgButton 4\ndump\n', 0,
      lambda d: all(set(c) == {'name', 'index', 'visible', 'left', 'top', 'width', 'height', 'picture', 'handle',
                                'caption', 'enabled', 'movie', 'movieLoads'}
                    for c in d[0]['screens']['frmOyun']['controls'])
      and d[0]['screens']['frmOyun']['width'] == 9690)

print(f'{17 - failures} passed, {failures} failed')
sys.exit(1 if failures else 0)
