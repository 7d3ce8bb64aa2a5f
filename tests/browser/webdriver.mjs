// The page in the other engines, through their standard remote controls:
// Firefox through WebDriver BiDi (built into the browser, over a WebSocket;
// node needs --experimental-websocket), WebKitGTK's MiniBrowser through
// WebKitWebDriver's W3C WebDriver (HTTP, under Xvfb). Both give the same
// small browser as cdp.mjs's where the tests need it: eval, until, tap,
// drag, screenshot, goto, reload, close, console.
import {spawn} from 'node:child_process';
import {mkdtempSync, rmSync, writeFileSync, existsSync} from 'node:fs';
import {createServer} from 'node:net';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {decodePng, sleep, until} from './cdp.mjs';

export const engines = {
  firefox: {binary: '/usr/bin/firefox-esr', launch: launchFirefox},
  webkit: {binary: '/usr/bin/WebKitWebDriver', launch: launchWebKit},
};

// Every value comes back as JSON text: both protocols hand strings back as they are.
const wrap = (expression) =>
  `(async () => { const v = await (${expression}); return v === undefined ? 'null' : JSON.stringify(v); })()`;

// The steps shared by both: waiting on the page, fingers from taps and drags.
class Driven {
  constructor(name) {
    this.name = name;
    this.console = [];
  }
  until(expression, ms = 15000, what = expression) { return until(this, expression, ms, what); }
  tap(x, y, holdMs = 60) {
    return this.pointer([{type: 'pointerMove', x: Math.round(x), y: Math.round(y), duration: 0},
      {type: 'pointerDown', button: 0}, {type: 'pause', duration: holdMs}, {type: 'pointerUp', button: 0}]);
  }
  drag(x1, y1, x2, y2, steps = 10, stepMs = 16) {
    const moves = [{type: 'pointerMove', x: Math.round(x1), y: Math.round(y1), duration: 0}, {type: 'pointerDown', button: 0}];
    for (let i = 1; i <= steps; ++i)
      moves.push({type: 'pointerMove', x: Math.round(x1 + (x2 - x1) * i / steps), y: Math.round(y1 + (y2 - y1) * i / steps),
        duration: Math.round(stepMs)});
    moves.push({type: 'pause', duration: Math.round(stepMs)}, {type: 'pointerUp', button: 0});
    return this.pointer(moves);
  }
  // A drag one move at a time, the finger held down between the driver's
  // calls: afterStep(i) is awaited after the press (0) and after each move,
  // so the page can be given its frame for every step however slow it is.
  async dragSteps(x1, y1, x2, y2, steps, afterStep) {
    const at = (i) => [Math.round(x1 + (x2 - x1) * i / steps), Math.round(y1 + (y2 - y1) * i / steps)];
    let [x, y] = at(0);
    await this.perform([{type: 'pointerMove', x, y, duration: 0}, {type: 'pointerDown', button: 0}]);
    try {
      await afterStep(0);
      for (let i = 1; i <= steps; ++i) {
        const [nx, ny] = at(i);
        if (nx === x && ny === y) continue;  // no move, no event
        [x, y] = [nx, ny];
        await this.perform([{type: 'pointerMove', x, y, duration: 0}]);
        await afterStep(i);
      }
      await this.perform([{type: 'pointerUp', button: 0}]);
    } finally {
      await this.release();
    }
  }
}

async function freePort() {
  return new Promise((resolve) => {
    const s = createServer().listen(0, '127.0.0.1', () => { const {port} = s.address(); s.close(() => resolve(port)); });
  });
}

// --- Firefox over WebDriver BiDi -------------------------------------------

export async function launchFirefox({width = 540, height = 960, scale = 1, binary = engines.firefox.binary} = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'popit-firefox-'));
  // Touch events as a phone's (Linux desktops have them off), WebGL on a CPU
  // rasterizer, and no first-run pages or updates.
  writeFileSync(join(profile, 'user.js'), [
    ['dom.w3c_touch_events.enabled', 1], ['dom.w3c_touch_events.legacy_apis.enabled', true], ['webgl.force-enabled', true], ['webgl.disable-fail-if-major-performance-caveat', true],
    ['browser.shell.checkDefaultBrowser', false], ['browser.startup.page', 0], ['app.update.enabled', false],
    ['datareporting.policy.dataSubmissionEnabled', false], ['toolkit.telemetry.reportingpolicy.firstRun', false],
    ['browser.aboutwelcome.enabled', false], ['media.autoplay.default', 1], ['dom.disable_open_during_load', false],
  ].map(([k, v]) => `user_pref(${JSON.stringify(k)}, ${JSON.stringify(v)});`).join('\n') + '\n');
  const port = await freePort();
  // A real window under Xvfb: headless Firefox offers no WebGL on a machine without a GPU.
  const proc = spawn('xvfb-run', ['-a', '-s', `-screen 0 ${width + 200}x${height + 300}x24`, binary, '--no-remote',
    '--profile', profile, '--remote-debugging-port', String(port), `--window-size=${width},${height}`, 'about:blank'],
  {stdio: ['ignore', 'ignore', 'pipe'], env: {...process.env, MOZ_CRASHREPORTER_DISABLE: '1'}, detached: true});
  let said = '';
  const listening = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`firefox did not open its remote control: ${said.slice(-500)}`)), 30000);
    proc.stderr.on('data', (d) => {
      said += d;
      const m = said.match(/WebDriver BiDi listening on (ws:\/\/\S+)/);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    proc.once('exit', (code) => { clearTimeout(timer); reject(new Error(`firefox ended (${code}): ${said.slice(-500)}`)); });
  });
  const base = await listening.catch((e) => {
    try { process.kill(-proc.pid, 'SIGKILL'); } catch {}
    rmSync(profile, {recursive: true, force: true});
    throw e;
  });
  const b = new Bidi(proc, profile, await openSocket(`${base.replace(/\/$/, '')}/session`));
  await b.start({width, height, scale});
  return b;
}

function openSocket(url) {
  return new Promise((resolve, reject) => {
    const ws = new WebSocket(url);
    ws.onopen = () => resolve(ws);
    ws.onerror = () => reject(new Error(`cannot reach ${url}`));
  });
}

class Bidi extends Driven {
  constructor(proc, profile, ws) {
    super('firefox');
    this.proc = proc;
    this.profile = profile;
    this.ws = ws;
    this.nextId = 1;
    this.waiting = new Map();
    ws.onmessage = (e) => {
      const msg = JSON.parse(e.data);
      if (msg.id !== undefined && this.waiting.has(msg.id)) {
        const {resolve, reject, method} = this.waiting.get(msg.id);
        this.waiting.delete(msg.id);
        if (msg.type === 'error') reject(new Error(`${method}: ${msg.error} ${msg.message}`));
        else resolve(msg.result);
      } else if (msg.method === 'log.entryAdded') {
        this.console.push(msg.params.text ?? '');
      }
    };
  }
  send(method, params = {}) {
    const id = this.nextId++;
    this.ws.send(JSON.stringify({id, method, params}));
    return new Promise((resolve, reject) => this.waiting.set(id, {resolve, reject, method}));
  }
  async start({width, height, scale}) {
    await this.send('session.new', {capabilities: {}});
    await this.send('session.subscribe', {events: ['log.entryAdded']});
    const {contexts} = await this.send('browsingContext.getTree', {});
    this.context = contexts[0].context;
    await this.send('browsingContext.setViewport', {context: this.context, viewport: {width, height}, devicePixelRatio: scale});
  }
  async goto(url) { await this.send('browsingContext.navigate', {context: this.context, url, wait: 'complete'}); }
  async reload() { await this.send('browsingContext.reload', {context: this.context, wait: 'complete'}); }
  async eval(expression) {
    const r = await this.send('script.evaluate', {expression: wrap(expression), target: {context: this.context},
      awaitPromise: true, resultOwnership: 'none'});
    if (r.type === 'exception') throw new Error(`${expression}: ${r.exceptionDetails.text}`);
    return JSON.parse(r.result.value);
  }
  async pointer(actions) {
    await this.perform(actions);
    await this.release();
  }
  perform(actions) {
    return this.send('input.performActions', {context: this.context,
      actions: [{type: 'pointer', id: 'finger', parameters: {pointerType: 'touch'}, actions}]});
  }
  release() { return this.send('input.releaseActions', {context: this.context}); }
  async screenshot() {
    const {data} = await this.send('browsingContext.captureScreenshot', {context: this.context});
    const png = Buffer.from(data, 'base64');
    return {png, ...decodePng(png)};
  }
  async close() {
    try { await Promise.race([this.send('browser.close', {}), sleep(3000)]); } catch {}
    try { this.ws.close(); } catch {}
    if (this.proc.exitCode === null) {
      const gone = new Promise((r) => this.proc.once('exit', r));
      try { process.kill(-this.proc.pid, 'SIGKILL'); } catch {}
      await gone;
    }
    try { rmSync(this.profile, {recursive: true, force: true, maxRetries: 5}); } catch {}
  }
}

// --- WebKitGTK over W3C WebDriver ------------------------------------------

const miniBrowser = ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', '/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser']
  .find((f) => existsSync(f));

export async function launchWebKit({width = 540, height = 960, binary = engines.webkit.binary} = {}) {
  const port = await freePort();
  // Its web processes' sandbox needs user namespaces that a root CI container lacks; everyone else keeps it.
  const env = {...process.env};
  if (process.getuid?.() === 0) env.WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS = '1';
  const proc = spawn('xvfb-run', ['-a', '-s', `-screen 0 ${width + 200}x${height + 300}x24`, binary, `--port=${port}`],
    {stdio: ['ignore', 'ignore', 'pipe'], env, detached: true});
  proc.stderr.on('data', () => {});
  const url = `http://127.0.0.1:${port}`;
  const end = Date.now() + 20000;
  for (;;) {
    try { if ((await fetch(`${url}/status`)).ok) break; } catch {}
    if (Date.now() > end || proc.exitCode !== null) {
      try { process.kill(-proc.pid, 'SIGKILL'); } catch {}
      throw new Error('WebKitWebDriver did not answer');
    }
    await sleep(100);
  }
  const b = new Classic(proc, url);
  await b.start({width, height});
  return b;
}

class Classic extends Driven {
  constructor(proc, url) {
    super('webkit');
    this.proc = proc;
    this.url = url;
    this.touches = true;
  }
  async send(method, path, body) {
    const r = await fetch(`${this.url}${path}`, {method, headers: {'Content-Type': 'application/json'},
      body: body === undefined ? undefined : JSON.stringify(body)});
    const answer = await r.json();
    if (!r.ok) throw new Error(`${method} ${path}: ${answer.value?.error} ${answer.value?.message}`);
    return answer.value;
  }
  async start({width, height}) {
    const {sessionId} = await this.send('POST', '/session', {capabilities: {alwaysMatch: {
      'webkitgtk:browserOptions': {binary: miniBrowser, args: ['--automation']}}}});
    this.s = `/session/${sessionId}`;
    // The window's size, less its frame and toolbar: the page gets what is left.
    await this.send('POST', `${this.s}/window/rect`, {x: 0, y: 0, width, height});
    const [w, h] = JSON.parse(await this.send('POST', `${this.s}/execute/sync`,
      {script: 'return JSON.stringify([innerWidth, innerHeight])', args: []}));
    await this.send('POST', `${this.s}/window/rect`, {x: 0, y: 0, width: width + (width - w), height: height + (height - h)});
  }
  async goto(url) {
    await this.send('POST', `${this.s}/url`, {url});
  }
  async reload() { await this.send('POST', `${this.s}/refresh`, {}); }
  async eval(expression) {
    const v = await this.send('POST', `${this.s}/execute/sync`, {script: `return ${wrap(expression)};`, args: []});
    return JSON.parse(v);
  }
  // A finger where the engine takes touches from its driver, the mouse where it does not.
  async pointer(actions) {
    await this.perform(actions);
    await this.release();
  }
  async perform(actions) {
    const run = (pointerType) => this.send('POST', `${this.s}/actions`,
      {actions: [{type: 'pointer', id: pointerType, parameters: {pointerType}, actions}]});
    if (this.touches) {
      try { await run('touch'); return; } catch (e) {
        if (!/unsupported|not supported|invalid argument/i.test(e.message)) throw e;
        this.touches = false;
      }
    }
    await run('mouse');
  }
  release() { return this.send('DELETE', `${this.s}/actions`); }
  async screenshot() {
    const data = await this.send('GET', `${this.s}/screenshot`);
    const png = Buffer.from(data, 'base64');
    return {png, ...decodePng(png)};
  }
  async close() {
    try { await Promise.race([this.send('DELETE', this.s), sleep(3000)]); } catch {}
    // xvfb-run, its server and the driver together.
    try { process.kill(-this.proc.pid, 'SIGKILL'); } catch {}
  }
}
