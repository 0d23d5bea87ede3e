#!/usr/bin/env python3
"""Runs mazeblast's web build in headless Chromium against the native game built from the
same tree: the picture after a logic frame must equal the native --shot picture pixel for
pixel, the state the same --dump text, and a replay recorded natively must end in the same
state in the browser. With --bench it compares the time per frame instead.

  browser_check.py --web build-web --native build-test/demo/mazeblast --data build-test/demo \
                   --script demo/assets/screenshot_script.txt [--bench ROUNDS]
"""
import argparse, http.server, os, shutil, statistics, struct, subprocess, sys, tempfile, threading, time


def bmp_pixels(path):
    """The (width, height, RGB rows top to bottom) of a 24- or 32-bit BMP file."""
    data = open(path, 'rb').read()
    if data[:2] != b'BM':
        raise ValueError(path + ': not a BMP file')
    offset = struct.unpack_from('<I', data, 10)[0]
    width, height = struct.unpack_from('<ii', data, 18)
    depth = struct.unpack_from('<H', data, 28)[0]
    step = depth // 8
    row_bytes = (width * step + 3) & ~3
    rows = []
    for y in range(abs(height)):
        start = offset + y * row_bytes
        row = data[start:start + width * step]
        rows.append(b''.join(row[x * step:x * step + 3] for x in range(width)))
    if height > 0:
        rows.reverse()
    return width, abs(height), rows


def first_difference(a, b):
    """'' when the two BMP pictures hold the same pixels, else where they first differ."""
    (wa, ha, ra), (wb, hb, rb) = bmp_pixels(a), bmp_pixels(b)
    if (wa, ha) != (wb, hb):
        return 'sizes differ: %dx%d against %dx%d' % (wa, ha, wb, hb)
    for y in range(ha):
        if ra[y] != rb[y]:
            x = next(i for i in range(0, len(ra[y]), 3) if ra[y][i:i + 3] != rb[y][i:i + 3]) // 3
            return 'pixel (%d, %d) differs' % (x, y)
    return ''


class Server:
    """Serves the web build and the run's files; POST /report/RUN/NAME stores NAME for RUN."""

    def __init__(self, web_dir, files_dir):
        outer = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def translate_path(self, path):
                path = path.split('?')[0]
                if path.startswith('/files/'):
                    return os.path.join(files_dir, os.path.basename(path))
                return os.path.join(web_dir, os.path.basename(path) or 'mazeblast.html')

            def do_POST(self):
                parts = self.path.split('/')
                body = self.rfile.read(int(self.headers.get('Content-Length', 0)))
                if len(parts) == 4 and parts[1] == 'report':
                    run_dir = os.path.join(files_dir, 'report-' + os.path.basename(parts[2]))
                    os.makedirs(run_dir, exist_ok=True)
                    with open(os.path.join(run_dir, os.path.basename(parts[3])), 'wb') as out:
                        out.write(body)
                self.send_response(204)
                self.end_headers()

            def log_message(self, *args):
                pass

        Handler.extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{'.wasm': 'application/wasm'})
        self.httpd = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
        self.port = self.httpd.server_address[1]
        self.files_dir = files_dir
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def run_page(self, run, query, timeout):
        """Opens the page with that query in headless Chromium until it reports its status;
        gives the directory of what it reported."""
        run_dir = os.path.join(self.files_dir, 'report-' + run)
        url = 'http://127.0.0.1:%d/mazeblast.html?%s&report=/report/%s' % (self.port, query, run)
        profile = tempfile.mkdtemp(prefix='chromium-')
        browser = subprocess.Popen(
            ['chromium', '--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--mute-audio', '--enable-logging=stderr',
             '--user-data-dir=' + profile, '--remote-debugging-port=0', url],
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.files_dir, run + '.browser.log'), 'w'))
        try:
            deadline = time.time() + timeout
            while not os.path.exists(os.path.join(run_dir, 'status')):
                if time.time() > deadline:
                    raise RuntimeError('the page did not finish within %d s (%s)' % (timeout, url))
                if browser.poll() is not None:
                    raise RuntimeError('chromium ended early (%s)' % url)
                time.sleep(0.1)
        finally:
            browser.terminate()
            browser.wait()
            shutil.rmtree(profile, ignore_errors=True)
        return run_dir


def run_native(program, work, arguments):
    """Runs the native game headless in `work`; gives its wall time in seconds."""
    env = dict(os.environ, SDL_VIDEODRIVER='dummy', SDL_AUDIODRIVER='dummy')
    started = time.perf_counter()
    subprocess.run([program] + arguments, cwd=work, env=env, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - started


def check_same_game(server, program, work, frames, shots):
    """The pixel and state comparisons; gives a list of failures."""
    native = ['--script', 'script.txt', '--frames', str(frames), '--record', 'game.rpl']
    for n in shots:
        native += ['--shot', '%d:native%d.bmp' % (n, n), '--dump', '%d:native%d.txt' % (n, n)]
    native += ['--dump', '%d:native_end.txt' % frames]
    run_native(program, work, native)
    failures = []
    query = 'script=files/script.txt&frames=%d&' % frames + '&'.join('shot=%d&dump=%d' % (n, n) for n in shots)
    page = server.run_page('script', query, 300)
    status = open(os.path.join(page, 'status')).read()
    if status != '0':
        failures.append('the scripted page ended with status ' + status)
    for n in shots:
        web_shot, web_dump = os.path.join(page, 'shot%d.bmp' % n), os.path.join(page, 'dump%d.txt' % n)
        if not os.path.exists(web_shot) or not os.path.exists(web_dump):
            failures.append('frame %d: the page wrote no picture or state' % n)
            continue
        difference = first_difference(os.path.join(work, 'native%d.bmp' % n), web_shot)
        if difference:
            failures.append('frame %d picture: %s' % (n, difference))
        if open(web_dump).read() != open(os.path.join(work, 'native%d.txt' % n)).read():
            failures.append('frame %d state differs' % n)
    page = server.run_page('replay', 'replay=files/game.rpl&dump=%d' % frames, 300)
    web_end = os.path.join(page, 'dump%d.txt' % frames)
    if not os.path.exists(web_end) or open(web_end).read() != open(os.path.join(work, 'native_end.txt')).read():
        failures.append('the replay does not end in the native state')
    return failures


def bench(server, program, work, frames, rounds):
    """Interleaved runs of both builds on the same script; prints medians and the ratio."""
    native_ms, web_ms = [], []
    for round_number in range(rounds):
        native_ms.append(run_native(program, work, ['--script', 'script.txt', '--frames', str(frames)]) * 1000 / frames)
        page = server.run_page('bench%d' % round_number, 'script=files/script.txt&frames=%d' % frames, 600)
        web_ms.append(float(open(os.path.join(page, 'time')).read()) / frames)
    native, web = statistics.median(native_ms), statistics.median(web_ms)
    print('frame time over %d frames, median of %d: native %.3f ms, web %.3f ms, web/native %.2f'
          % (frames, rounds, native, web, web / native))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--web', required=True)
    parser.add_argument('--native', required=True)
    parser.add_argument('--data', required=True)
    parser.add_argument('--script', required=True)
    parser.add_argument('--frames', type=int, default=120)
    parser.add_argument('--shot', type=int, action='append')
    parser.add_argument('--bench', type=int, metavar='ROUNDS')
    options = parser.parse_args()
    work = tempfile.mkdtemp(prefix='mazeblast-web-')
    try:
        for name in ('graficos.dpf', 'map01.txt'):
            shutil.copy(os.path.join(options.data, name), work)
        shutil.copy(options.script, os.path.join(work, 'script.txt'))
        server = Server(os.path.abspath(options.web), work)
        program = os.path.abspath(options.native)
        if options.bench:
            bench(server, program, work, options.frames, options.bench)
            return 0
        failures = check_same_game(server, program, work, options.frames, options.shot or [0, 40, options.frames])
        for failure in failures:
            print('web build: ' + failure)
        print('web build: %s' % ('FAILED' if failures else 'same pictures and states as the native game'))
        return 1 if failures else 0
    finally:
        if os.environ.get('TSX_KEEP_WEB_RUN'):
            print('run files kept in ' + work)
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
