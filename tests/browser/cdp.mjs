// A small DevTools-protocol client for headless Chromium over its debugging
// pipe (no WebSocket library needed): pages, script evaluation, touch
// events, screenshots as RGBA pixels, network conditions.
import {spawn} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {inflateSync} from 'node:zlib';

export async function launch({width = 540, height = 960, scale = 2, chromium = '/usr/bin/chromium'} = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'popit-chromium-'));
  // Chromium's sandbox will not start as root (CI); everyone else keeps it.
  const sandbox = process.getuid?.() === 0 ? ['--no-sandbox'] : [];
  const args = ['--headless=new', ...sandbox, '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--remote-debugging-pipe', `--user-data-dir=${profile}`, '--no-first-run', '--no-default-browser-check',
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding', '--mute-audio',
    '--autoplay-policy=user-gesture-required', `--window-size=${width},${height}`, 'about:blank'];
  const proc = spawn(chromium, args, {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe']});
  proc.stderr.on('data', () => {});
  const browser = new Browser(proc, profile, {width, height, scale});
  await browser.ready();
  return browser;
}

class Browser {
  constructor(proc, profile, view) {
    this.proc = proc;
    this.profile = profile;
    this.view = view;
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.console = [];
    let buffered = '';
    proc.stdio[4].on('data', (chunk) => {
      buffered += chunk.toString('utf8');
      let at;
      while ((at = buffered.indexOf('\0')) >= 0) {
        const msg = JSON.parse(buffered.slice(0, at));
        buffered = buffered.slice(at + 1);
        this.dispatch(msg);
      }
    });
  }

  dispatch(msg) {
    if (msg.id && this.waiting.has(msg.id)) {
      const {resolve, reject, method} = this.waiting.get(msg.id);
      this.waiting.delete(msg.id);
      if (msg.error) reject(new Error(`${method}: ${msg.error.message}`));
      else resolve(msg.result);
      return;
    }
    if (msg.method === 'Runtime.consoleAPICalled')
      this.console.push(msg.params.args.map((a) => a.value ?? a.description ?? '').join(' '));
    if (msg.method === 'Runtime.exceptionThrown') this.console.push('exception: ' + msg.params.exceptionDetails.text +
        ' ' + (msg.params.exceptionDetails.exception?.description ?? ''));
    for (const l of this.listeners) l(msg);
  }

  send(method, params = {}, sessionId = this.session) {
    const id = this.nextId++;
    const msg = {id, method, params};
    if (sessionId) msg.sessionId = sessionId;
    this.proc.stdio[3].write(JSON.stringify(msg) + '\0');
    return new Promise((resolve, reject) => this.waiting.set(id, {resolve, reject, method}));
  }

  waitFor(predicate, ms = 10000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('timed out waiting for an event')), ms);
      const l = (msg) => {
        if (predicate(msg)) {
          clearTimeout(timer);
          this.listeners = this.listeners.filter((x) => x !== l);
          resolve(msg);
        }
      };
      this.listeners.push(l);
    });
  }

  async ready() {
    const {targetInfos} = await this.send('Target.getTargets', {}, null);
    await this.attach(targetInfos.find((t) => t.type === 'page').targetId);
  }

  // The tab closed at once, as a phone closes a page it has put away, and a new one in the same browser.
  async reopen() {
    await this.send('Target.closeTarget', {targetId: this.targetId}, null);
    const {targetId} = await this.send('Target.createTarget', {url: 'about:blank'}, null);
    await this.attach(targetId);
  }

  async attach(targetId) {
    const {sessionId} = await this.send('Target.attachToTarget', {targetId, flatten: true}, null);
    this.targetId = targetId;
    this.session = sessionId;
    await this.send('Page.enable');
    await this.send('Runtime.enable');
    await this.send('Network.enable');
    await this.send('Emulation.setDeviceMetricsOverride', {width: this.view.width, height: this.view.height,
      deviceScaleFactor: this.view.scale, mobile: true});
    await this.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
  }

  async goto(url) {
    const loaded = this.waitFor((m) => m.method === 'Page.loadEventFired', 30000);
    await this.send('Page.navigate', {url});
    await loaded;
    // A late load event of the blank page the browser opened with can come
    // first: the page is ours once its document says so (asked again while
    // the old one is torn down).
    const ours = `location.href.startsWith(${JSON.stringify(url)}) && document.readyState === 'complete'`;
    const end = Date.now() + 30000;
    while (!(await this.eval(ours).catch(() => false))) {
      if (Date.now() > end) throw new Error(`timed out: the page ${url} loaded`);
      await sleep(50);
    }
  }

  async reload() {
    const loaded = this.waitFor((m) => m.method === 'Page.loadEventFired', 30000);
    await this.send('Page.reload', {});
    await loaded;
  }

  async eval(expression) {
    const r = await this.send('Runtime.evaluate', {expression, awaitPromise: true, returnByValue: true});
    if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description ?? r.exceptionDetails.text}`);
    return r.result.value;
  }

  until(expression, ms = 15000, what = expression) { return until(this, expression, ms, what); }

  // A finger: CSS pixels of the page.
  touch(type, points) {
    return this.send('Input.dispatchTouchEvent', {type, touchPoints: points.map(([x, y], i) => ({x, y, id: i}))});
  }
  async tap(x, y, holdMs = 60) {
    await this.touch('touchStart', [[x, y]]);
    await sleep(holdMs);
    await this.touch('touchEnd', []);
  }
  async drag(x1, y1, x2, y2, steps = 10, stepMs = 16) {
    await this.touch('touchStart', [[x1, y1]]);
    for (let i = 1; i <= steps; ++i) {
      await sleep(stepMs);
      await this.touch('touchMove', [[x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps]]);
    }
    await sleep(stepMs);
    await this.touch('touchEnd', []);
  }

  // The page as RGBA pixels (device pixels), decoded from the PNG.
  async screenshot() {
    const {data} = await this.send('Page.captureScreenshot', {format: 'png'});
    const png = Buffer.from(data, 'base64');
    return {png, ...decodePng(png)};
  }

  async close() {
    try { await Promise.race([this.send('Browser.close', {}, null), sleep(2000)]); } catch {}
    const gone = new Promise((r) => this.proc.once('exit', r));
    this.proc.kill('SIGKILL');
    await gone;
    // Chromium's helpers may still be writing as it goes: a leftover temporary folder is no failure.
    try { rmSync(this.profile, {recursive: true, force: true, maxRetries: 5}); } catch {}
  }
}

// Waits until `expression` is true in `browser`'s page (any browser of
// these tests with an `eval`), asking every 50 ms; fails after `ms`.
export async function until(browser, expression, ms = 15000, what = expression) {
  const end = Date.now() + ms;
  for (;;) {
    if (await browser.eval(expression)) return;
    if (Date.now() > end) throw new Error(`timed out: ${what}`);
    await sleep(50);
  }
}

export function sleep(ms) { return new Promise((r) => setTimeout(r, ms)); }

// Enough of PNG for Chromium's screenshots: 8-bit RGB or RGBA, no interlace.
export function decodePng(buf) {
  let at = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (at < buf.length) {
    const len = buf.readUInt32BE(at), kind = buf.toString('ascii', at + 4, at + 8);
    const body = buf.subarray(at + 8, at + 8 + len);
    if (kind === 'IHDR') { width = body.readUInt32BE(0); height = body.readUInt32BE(4); type = body[9]; }
    if (kind === 'IDAT') idat.push(body);
    at += 12 + len;
  }
  const bpp = type === 6 ? 4 : 3, stride = width * bpp;
  const raw = inflateSync(Buffer.concat(idat));
  const out = Buffer.alloc(width * height * 4);
  const prev = Buffer.alloc(stride), cur = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (stride + 1)];
    raw.copy(cur, 0, y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= bpp ? cur[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      let v = cur[i];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) { const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
      cur[i] = v & 255;
    }
    for (let x = 0; x < width; ++x)
      for (let k = 0; k < 4; ++k) out[(y * width + x) * 4 + k] = k < bpp ? cur[x * bpp + k] : 255;
    cur.copy(prev);
  }
  return {width, height, rgba: out};
}
