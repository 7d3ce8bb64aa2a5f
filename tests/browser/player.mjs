// A player's finger on the game's page: the game's own answers to its script
// commands (the page's hook) say where things are, and every click and drag
// of a scene script (scripts/scenes) becomes touches there.
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {sleep} from './cdp.mjs';

export function player(b, sourceDir, {W, H, DPR}) {
  const p = {shot: null, stepMs: 1000 / 60};
  // The game's answers, one JSON object a line.
  p.dump = async (path) => {
    const out = await b.eval(`popitScript(${JSON.stringify('dump ' + path)})`);
    return out.split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
  };
  // Canvas pixels of the 1080 x 1920 reference to CSS pixels of the page.
  const s = Math.min(W * DPR / 1080, H * DPR / 1920) / DPR;
  p.scale = s;
  p.css = (x, y) => [x * s, y * s];
  p.centre = async (path, ms = 8000) => {
    const end = Date.now() + ms;
    for (;;) {
      const [o] = await p.dump(path);
      if (o && o.active && o.rect) return p.css(o.rect[0] + o.rect[2] / 2, o.rect[1] + o.rect[3] / 2);
      if (Date.now() > end) throw new Error(`${path} is not on the screen`);
      await sleep(100);
    }
  };
  // The script's frames: at least their time at 60 Hz, and a few of the page's
  // own frames (a CPU rasterizer draws fewer than 60 a second), unless the
  // game rests (nothing to show, nothing due: it runs no frames then).
  p.frames = async (n) => {
    const start = await b.eval('Module.popitFrames.count');
    await sleep(n * 1000 / 60);
    await b.until(`Module.popitFrames.count >= ${start + Math.min(n, 3)} || Module.popitFrames.resting`, 20000,
        'frames');
  };
  // How long a drag's step must last for every step to get a frame of its own.
  p.measureFrameRate = async () => {
    const c0 = await b.eval('Module.popitFrames.count');
    await sleep(1000);
    const fps = Math.max(1, (await b.eval('Module.popitFrames.count')) - c0);
    p.stepMs = Math.max(1000 / 60, 1300 / fps);
    return fps;
  };
  // A drag that gives the page a frame of its own for every move of the
  // finger, waiting on the page rather than on a guess of its frame rate:
  // the game looks at where the finger is once a frame.
  p.drag = async (x1, y1, x2, y2, steps) => {
    if (!b.dragSteps) return b.drag(x1, y1, x2, y2, steps, p.stepMs);
    await b.eval(`(() => { if (window.popitMoves) return; window.popitMoves = {n: 0, frame: 0};
      const seen = () => { popitMoves.n++; popitMoves.frame = Module.popitFrames.count; };
      document.addEventListener('touchmove', seen, true);
      document.addEventListener('mousemove', seen, true); })()`);
    let moves = 0;
    await b.dragSteps(x1, y1, x2, y2, steps, async (i) => {
      if (i === 0) { moves = await b.eval('popitMoves.n'); return; }
      const end = Date.now() + 20000;
      for (;;) {
        const [n, drawn] = await b.eval('[popitMoves.n, Module.popitFrames.count > popitMoves.frame || !!Module.popitFrames.resting]');
        if (n > moves && drawn) { moves = n; return; }
        if (Date.now() > end) throw new Error(`timed out: a frame after the finger's move ${i} of ${steps}`);
        await sleep(20);
      }
    });
  };
  p.tapAt = async (x, y) => { await b.tap(x, y, 90); await p.frames(4); };
  p.tap = async (path) => p.tapAt(...await p.centre(path));
  p.pixel = (x, y) => {  // CSS pixels -> RGB
    const i = (Math.round(y * DPR) * p.shot.width + Math.round(x * DPR)) * 4;
    return [p.shot.rgba[i], p.shot.rgba[i + 1], p.shot.rgba[i + 2]];
  };
  // How many distinct colours a rectangle of the screenshot shows (a drawn thing, not a flat panel).
  p.detail = (rect) => {
    const seen = new Set();
    for (let y = rect[1]; y < rect[1] + rect[3]; y += 2)
      for (let x = rect[0]; x < rect[0] + rect[2]; x += 2) seen.add(p.pixel(x, y).map((v) => v >> 4).join());
    return seen.size;
  };
  // The lines the toasts show now.
  p.toasts = async () => {
    const out = [];
    for (const t of await p.dump('@Toast')) if (t.active && t.text) out.push(t.text);
    return out;
  };
  p.untilToast = async (what, ms = 20000) => {
    const end = Date.now() + ms;
    for (;;) {
      const lines = await p.toasts();
      const hit = lines.find((l) => what.test(l));
      if (hit) return hit;
      if (Date.now() > end) throw new Error(`no toast saying ${what} (shown: ${JSON.stringify(lines)})`);
      await sleep(100);
    }
  };

  // Runs a scene script as a finger would: each click and drag a touch.
  p.play = async (name, onShot = async () => {}) => {
    const lines = readFileSync(join(sourceDir, 'scripts/scenes', name), 'utf8').split('\n');
    for (const raw of lines) {
      const line = raw.trim();
      if (!line || line.startsWith('#')) continue;
      const [cmd, ...a] = line.split(/\s+/);
      if (cmd === 'frame') await p.frames(+(a[0] || 1));
      else if (cmd === 'click') {
        // The start's cover and welcome show once a visit: a later script finds the menu already open.
        // Gone means the cover itself is gone: while it fills, its button is hidden and the menu is
        // already there beneath it, and the button is waited for.
        const start = a[0].match(/^Canvas\/(LoadingArea|WelcomePanel)\//);
        if (start && !(await p.dump(start[0].slice(0, -1)))[0]?.active && (await p.dump('Canvas/Menu'))[0]?.active) continue;
        await p.tap(a[0]);
      }
      else if (cmd === 'tap') await p.tapAt(...p.css(+a[0], +a[1]));
      else if (cmd === 'drag') {
        const [x1, y1] = p.css(+a[0], +a[1]), [x2, y2] = p.css(+a[2], +a[3]);
        await p.drag(x1, y1, x2, y2, +a[4]);
        await p.frames(2);
      } else if (cmd === 'type') {
        await p.tap(a[0]);
        await b.until('document.activeElement === Module.popitInput', 5000, 'the keyboard opens for the field');
        await b.send('Input.insertText', {text: a.slice(1).join(' ')});
        await p.frames(4);
      } else if (cmd === 'screenshot') {
        await p.frames(2);
        p.shot = await b.screenshot();
        await onShot(a[0]);
      } else {
        throw new Error(`${name}: the touch player knows no "${cmd}"`);
      }
    }
  };
  return p;
}
