#!/usr/bin/env python3
"""The scenario runner as a program: exit codes for faulty scripts, comments and CR LF lines, JSON dumps."""
import json
import os
import subprocess
import sys
import tempfile

SIM = sys.argv[1]
failures = 0
cases = 0


def run(script, file=None):
    """Exit code, standard output and error of a run; with `file`, also the bytes that file of the folder holds
    at the end (None when there is none)."""
    with tempfile.TemporaryDirectory() as folder:
        p = subprocess.run([SIM, '--folder', folder], input=script.encode('utf-8'), capture_output=True, timeout=60)
        result = p.returncode, p.stdout.decode('utf-8'), p.stderr.decode('utf-8')
        if file is None:
            return result
        path = os.path.join(folder, file)
        return result + ((open(path, 'rb').read() if os.path.exists(path) else None),)


def record(name, ok, detail):
    global failures, cases
    cases += 1
    failures += 0 if ok else 1
    print(('ok   ' if ok else 'FAIL ') + name + ('' if ok else ': ' + detail))


def check(name, script, code, test=None):
    got, out, err = run(script)
    ok = got == code
    if ok and test:
        try:
            ok = test([json.loads(l) for l in out.splitlines() if l.strip()])
        except Exception as e:  # noqa: BLE001 - any failure of the check is a failed case
            ok, err = False, f'{err}\n{e!r}'
    record(name, ok, f'exit {got}, stderr {err.strip()[:300]}')


def same(name, script, copies):
    """A script that uses an addition of the language dumps exactly what the lines it stands for dump."""
    a, b = run(script), run(copies)
    record(name, a[0] == b[0] == 0 and a[1] == b[1] and a[1].strip() != '',
           f'exits {a[0]}, {b[0]}; {a[2].strip()[:300]}')


def check_file(name, script, file, want):
    """A run that ends with 0 and leaves exactly the bytes `want` in `file` of the folder."""
    got = run(script, file)
    record(name, got[0] == 0 and got[3] == want, f'exit {got[0]}, {got[3]!r}, stderr {got[2].strip()[:300]}')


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
      'start\nclick imgButton 4\nkeypress frmOyun 13 x3\nuse one metal piece caught\nkeypress frmOyun 13 x2\n', 3)
check('seeded draws are repeatable', 'seed 42\nstart\nclick imgButton 4\ntimer tmrSec 40\ndump\n', 0,
      lambda d: d[0]['screens']['frmOyun']['vars']['copSayisi'] == 7)
check('every control carries every key', 'start\nclick imgButton 4\ndump\n', 0,
      lambda d: all(set(c) == {'name', 'index', 'visible', 'left', 'top', 'width', 'height', 'picture', 'handle',
                                'caption', 'enabled', 'movie', 'movieLoads'}
                    for c in d[0]['screens']['frmOyun']['controls'])
      and d[0]['screens']['frmOyun']['width'] == 9690)


# Repeat counts: the line N times; only on event lines, whose words never begin with x.
GAME = 'start\nclick imgButton 4\n'
same('a repeated key is its copies', GAME + 'keydown frmOyun 37 x3\ndump\n', GAME + 'keydown frmOyun 37\n' * 3 + 'dump\n')
same('a repeated timer count is its copies', GAME + 'timer tmrSec 2 x3\ntimer tmrHareket x50\ndump\n',
     GAME + 'timer tmrSec 2\n' * 3 + 'timer tmrHareket\n' * 50 + 'dump\n')
for bad in ('x0', 'x-1', 'xabc', 'x', 'x1.5', 'x99999999999'):
    check(f'bad repeat count {bad}', GAME + f'keydown frmOyun 37 {bad}\n', 2)
check('a repeat stops at the first copy that fails',
      GAME + 'use one metal piece caught\nanswer Ada\nkeypress frmOyun 13 x6\n', 2)
check('no repeat count where a line takes none', 'rng 0.5 x2\n', 2)

# Files given as lines, up to a line "end".
check('file: Windows-1254 text, CR LF after every line', 'file skor.dat\n"Ayşe Işık",7\n  end  \nstart\n'
      'click imgButton 5\ndump\n', 0, lambda d: d[0]['SkorTablosu'][0] == {'name': 'Ayşe Işık', 'score': 7})
check_file('file: the bytes on disk', 'file skor.dat\n"Ayşe Işık",7\n"",\nend\n', 'skor.dat',
           '"Ayşe Işık",7\r\n"",\r\n'.encode('cp1254'))
check('file: the script ends before its end line', 'file skor.dat\n"A",1\n', 2)
for bad in ('file\nend\n', 'file a b\nend\n', 'file ../skor.dat\nend\n', 'file sub/skor.dat\nend\n'):
    check('file: bad name ' + repr(bad.split('\n')[0]), bad, 2)

# Named preambles.
same('a preamble is its lines', GAME + 'use one metal piece caught\ndump\n',
     GAME + 'rng 0 0.015 0.43005\ntimer tmrSec 1\ntimer tmrHareket 1084\ndump\n')
check('unknown preamble', GAME + 'use one gold piece caught\n', 2)
check('preamble without a name', GAME + 'use\n', 2)

print(f'{cases - failures} passed, {failures} failed')
sys.exit(1 if failures else 0)
