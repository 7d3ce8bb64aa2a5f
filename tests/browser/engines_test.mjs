// The game's page in another engine (Firefox or WebKitGTK), the short way a
// player goes: the loading screen to the menu, a toy popped row by row until
// it flips and popped again, back home; the menu's copy for screen readers.
// Fingers where the engine's driver gives touches, the mouse where not.
// Usage: node --experimental-websocket engines_test.mjs SITE_DIR SOURCE_DIR firefox|webkit
import {engines} from './webdriver.mjs';
import {player} from './player.mjs';
import {tally} from './tally.mjs';
import {serve} from './serve.mjs';

const [siteDir, sourceDir, engine] = process.argv.slice(2);
const t = tally();
const check = t.check;
const differs = (a, c, by = 40) => Math.abs(a[0] - c[0]) + Math.abs(a[1] - c[1]) + Math.abs(a[2] - c[2]) > by;

const site = await serve(siteDir);
// Two X servers started at the same moment (xvfb-run -a) may pick one display: a second try gets another.
const b = await engines[engine].launch({width: 540, height: 960, scale: 1})
  .catch(() => engines[engine].launch({width: 540, height: 960, scale: 1}));
const menuMark = "performance.getEntriesByName('popit-menu').length > 0";
await t.session(b, site, async () => {
  await b.goto(site.url);
  // A CPU rasterizer in a slow engine: the first frames take their time.
  await b.until(menuMark, 60000, 'the menu');
  const menuMs = await b.eval("Math.round(performance.getEntriesByName('popit-menu')[0].startTime)");
  console.log(`measured ${JSON.stringify({engine, menuLoopbackMs: menuMs})}`);
  check(await b.eval("document.getElementById('loading').classList.contains('gone')"), `${engine}: the loading screen goes`);
  const [W, H] = await b.eval('[innerWidth, innerHeight]');
  const DPR = await b.eval('devicePixelRatio');
  check(await b.eval(`Math.abs(document.getElementById('canvas').width - ${W * DPR}) <= 1`),
    `${engine}: the game draws for the whole page (${W} x ${H} @${DPR})`);
  // Which events the engine made of the driver's finger.
  await b.eval(`(() => { window.popitSeen = {touch: 0, mouse: 0};
    document.addEventListener('touchstart', () => popitSeen.touch++, true);
    document.addEventListener('mousedown', () => popitSeen.mouse++, true); })()`);
  const p = player(b, sourceDir, {W, H, DPR});
  const {dump, centre, css, pixel} = p;
  p.stepMs = 1000 / Math.min(60, await p.measureFrameRate()) * 1.3;

  let rotationBefore = null, front = null;
  await p.play('play_toy.txt', async (file) => {
    if (file === 'menu.png') {
      const [x, y] = await centre('Canvas/Menu/Toys/Grid/Toy0');
      check(differs(pixel(x, y), pixel(4, H - 4)), `${engine}: the menu shows its first toy`);
    }
    if (file === 'toy_front.png') {
      // A CPU rasterizer under load may still be opening the toy: wait for it, then let it settle.
      await b.until(`popitScript('dump @AllPopChecker').includes('"rotation"')`, 20000, 'the toy opens');
      await p.frames(10);
      rotationBefore = (await dump('@AllPopChecker'))[0]?.rotation;
      front = [pixel(...css(434, 720)), pixel(...css(434, 920))];
    }
    if (file === 'toy_half.png')
      check(front && differs(pixel(...css(434, 720)), front[0], 12) && differs(pixel(...css(434, 920)), front[1], 12),
        `${engine}: the bubbles the finger went over show as pressed`);
    if (file === 'toy_back.png') {
      const [o] = await dump('@AllPopChecker');
      check(rotationBefore && Math.abs(o.rotation[1] - rotationBefore[1]) > 90,
        `${engine}: the toy turned over (y ${rotationBefore?.[1]} -> ${o.rotation[1]})`);
    }
    if (file === 'toy_home.png') check((await dump('Canvas/Menu'))[0]?.active, `${engine}: back on the menu`);
  });
  const seen = await b.eval('popitSeen');
  check(seen.touch + seen.mouse > 0, `${engine}: ${seen.touch ? 'touch' : 'mouse'} events played the toy (${JSON.stringify(seen)})`);

  // The screen reader's copy of the menu presses as the canvas does.
  const mirrorButton = (caption) => `[...document.querySelectorAll('#mirror button')].find((e) => e.textContent === ${JSON.stringify(caption)})`;
  await b.until(`!!${mirrorButton('My Toys')}`, 10000, 'the menu\'s buttons in the screen reader\'s copy');
  await b.eval(`${mirrorButton('My Toys')}.click()`);
  await b.until(`popitScript('dump Canvas/Menu/Gallery').includes('"active":true')`, 10000, 'the gallery opened from its copy');
  check(true, `${engine}: the screen reader's copy presses the menu's buttons`);
  const errors = b.console.filter((l) => /error|exception/i.test(l));
  check(errors.length === 0, `${engine}: no errors on the console ${errors.slice(0, 3).join(' | ')}`);
});
t.end();
