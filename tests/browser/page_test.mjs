// The game's page in headless Chromium, played through touch events only:
// the loading screen to the menu, a toy popped through its flip, an
// adventure level, a toy designed and saved, the page reloaded and the toy
// found in the gallery, reduced motion following the browser's wish. It
// follows the scene scripts (scripts/scenes), turning each click and drag
// into touches at the places the game's own layout names, and reads the
// screenshots' pixels where a player would look.
// Usage: node page_test.mjs SITE_DIR SOURCE_DIR [--measure]
import {readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {launch, sleep} from './cdp.mjs';
import {player} from './player.mjs';
import {tally} from './tally.mjs';
import {serve} from './serve.mjs';

const [siteDir, sourceDir] = process.argv.slice(2);
const measure = process.argv.includes('--measure');
// One device pixel per CSS pixel: a CPU rasterizer draws a phone's two or three too slowly.
const W = 540, H = 960, DPR = 1;
const t = tally();
const check = t.check;
const measured = {};

const site = await serve(siteDir);
const b = await launch({width: W, height: H, scale: DPR});

const p = player(b, sourceDir, {W, H, DPR});
const {dump, centre, css, frames, tapAt, pixel, detail, play} = p;
const differs = (a, c, by = 40) => Math.abs(a[0] - c[0]) + Math.abs(a[1] - c[1]) + Math.abs(a[2] - c[2]) > by;
const s = p.scale;

const menuMark = "performance.getEntriesByName('popit-menu').length > 0";
await t.session(b, site, async () => {
  // A player's browser runs before the page opens: its drawing process starts with it, not with the page.
  if (measure) await sleep(3000);
  // The loading bar's widest, as it fills while the (packed) files arrive.
  await b.send('Page.addScriptToEvaluateOnNewDocument', {source: `window.popitBarMost = 0;
    new MutationObserver(() => { const d = document.querySelector('#bar div');
      if (d) window.popitBarMost = Math.max(window.popitBarMost, parseFloat(d.style.width) || 0); })
    .observe(document, {subtree: true, attributes: true, attributeFilter: ['style']});`});
  await b.goto(site.url);
  check(await b.eval("!document.getElementById('loading').classList.contains('gone') || performance.getEntriesByName('popit-menu').length > 0"),
    'the loading screen shows while the files arrive');
  await b.until(menuMark, 20000, 'the menu');
  measured.menuLoopbackMs = await b.eval("performance.getEntriesByName('popit-menu')[0].startTime");
  // The scenes are built in the frames up to the menu's: the longest of them.
  measured.longestFrameToMenuMs = await b.eval('Module.popitFrames.longest');
  check(await b.eval("document.getElementById('loading').classList.contains('gone')"), 'the loading screen goes');
  const barMost = await b.eval('window.popitBarMost');
  check(barMost > 0 && barMost <= 100, `the loading bar fills to at most 100 % (${barMost} %)`);
  measured.framesPerSecond = await p.measureFrameRate();

  // A toy popped row by row until it flips.
  let rotationBefore = null, front = null;
  await play('play_toy.txt', async (file) => {
    if (file === 'menu.png') {
      const [x, y] = await centre('Canvas/Menu/Toys/Grid/Toy0');
      check(differs(pixel(x, y), pixel(4, H - 4)), 'the menu shows its first toy');
    }
    if (file === 'toy_front.png') {
      const [o] = await dump('@AllPopChecker');
      rotationBefore = o.rotation;
      front = [pixel(...css(434, 720)), pixel(...css(434, 920))];
    }
    if (process.env.POPIT_SHOTS) writeFileSync(join(process.env.POPIT_SHOTS, file), p.shot.png);
    if (file === 'toy_half.png')
      check(front && differs(pixel(...css(434, 720)), front[0], 12) && differs(pixel(...css(434, 920)), front[1], 12),
        'the bubbles the finger went over show as pressed');
    if (file === 'toy_back.png') {
      const [o] = await dump('@AllPopChecker');
      check(rotationBefore && Math.abs(o.rotation[1] - rotationBefore[1]) > 90, `the toy turned over (y ${rotationBefore?.[1]} -> ${o.rotation[1]})`);
    }
    if (file === 'home.png') {
      const [o] = await dump('Canvas/Menu');
      check(o && o.active, 'back on the menu');
    }
  });

  // An adventure level, to its end.
  // Points along both of the finger's rows: some of them lie on a popped bubble.
  const path = [];
  for (let x = 150; x <= 930; x += 60) path.push([x, 820], [x, 1020]);
  let frontPixels = null;
  await play('adventure.txt', async (file) => {
    if (file === 'adventure_start.png') frontPixels = path.map(([x, y]) => pixel(...css(x, y)));
    if (file === 'adventure_playing.png')
      check(frontPixels && path.some(([x, y], i) => differs(pixel(...css(x, y)), frontPixels[i], 12)),
        'the adventure\'s bubbles show as popped where the finger went');
    if (file === 'adventure_game_over.png') {
      // Its clock runs on game time, which lags when the page draws slowly.
      await b.until(`popitScript('dump Canvas/Gameplay/GameOverPanel').includes('"active":true')`, 90000, 'the game-over summary');
      check(true, 'the adventure ends with its summary');
    }
  });
  await tapAt(...await centre('Canvas/Gameplay/GameOverPanel/Card/GoHome'));
  await frames(10);

  // A screen reader's copy of the menu: its buttons by their captions; the
  // keyboard's Enter on one presses it, and a click on another.
  const mirrorButton = (caption) => `[...document.querySelectorAll('#mirror button')].find((e) => e.textContent === ${JSON.stringify(caption)})`;
  await b.until(`!!${mirrorButton('My Toys')} && !!${mirrorButton('Adventure')}`, 10000, 'the menu\'s buttons in the screen reader\'s copy');
  check(await b.eval("!!document.getElementById('canvas').getAttribute('aria-label')"), 'the canvas is labelled');
  await b.eval(`${mirrorButton('My Toys')}.focus()`);
  for (const type of ['keyDown', 'keyUp'])
    await b.send('Input.dispatchKeyEvent', {type, key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: type === 'keyDown' ? '\r' : undefined});
  await b.until(`popitScript('dump Canvas/Menu/Gallery').includes('"active":true')`, 10000, 'the gallery opened from the keyboard');
  await b.until(`!!${mirrorButton('Back')} && !${mirrorButton('Adventure')}`, 10000, 'the gallery\'s way back, and no menu button beneath it');
  await b.eval(`${mirrorButton('Back')}.click()`);
  await b.until(`popitScript('dump Canvas/Menu/Gallery').includes('"active":false')`, 10000, 'the gallery closed from its copy');
  check(true, 'the screen reader\'s copy lists and presses the screen\'s buttons');
  // The back gesture on the bare menu says once how to leave, and the page stays.
  await b.eval('history.back()');
  await p.untilToast(/back again to leave/);
  check(await b.eval(`location.href === ${JSON.stringify(site.url)}`), 'the first back gesture on the menu leaves the page open');

  // A toy designed, named and saved.
  await play('design_toy.txt', async (file) => {
    if (file === 'design_saved.png') {
      const [o] = await dump('Canvas/CreatePopUI/Completed');
      check(o && o.active, 'the designed toy is saved');
    }
  });

  // The page again: the toy is still there, in the gallery.
  await b.reload();
  await b.until(menuMark, 20000, 'the menu after the reload');
  // The scene scripts drive the page too, through its hook, from the start.
  const t0 = Date.now();
  const answer = await b.eval(`popitScript(${JSON.stringify(readFileSync(join(sourceDir, 'scripts/scenes/play_toy.txt'), 'utf8'))})`);
  measured.playScriptInPageMs = Date.now() - t0;
  check(!answer.includes('error:'), `the play script runs in the page ${answer.includes('error:') ? answer.trim() : ''}`);
  const back = await b.eval("(() => { try { return FS.readFile('toy_back.png').length; } catch (e) { return 0; } })()");
  check(back > 1000, `the script's screenshots are written in the page (${back} bytes)`);
  await tapAt(...await centre('Canvas/Menu/MyToys'));
  await frames(20);
  const [item] = await dump('Canvas/Menu/Gallery/Scroll/Content/GalleryHexagon');
  check(item && item.active, 'after the reload the gallery lists the saved toy');
  // The second toy's star was picked by a touch where the first toy's name
  // was typed: the name's hidden input had gone out of the way.
  const [star] = await dump('Canvas/Menu/Gallery/Scroll/Content/GalleryStar');
  check(star && star.active, 'and the second toy, designed in the same visit, with the shape its touch picked');
  p.shot = await b.screenshot();
  if (item) {
    const r = item.rect.map((v) => v * s);
    check(detail(r) > 12, `the gallery draws the saved toy (${detail(r)} colours in its tile)`);
  }

  // Offline after the first visit: the service worker serves the page's files.
  await b.until("navigator.serviceWorker.controller !== null", 20000, 'the service worker controls the page');
  await b.send('Network.emulateNetworkConditions', {offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
  await b.reload();
  await b.until(menuMark, 20000, 'the menu while offline');
  check(true, 'the game starts offline after the first visit');
  await b.send('Network.emulateNetworkConditions', {offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1});

  // A phone with a notch and a home indicator: the game keeps inside them.
  await b.send('Emulation.setSafeAreaInsetsOverride', {insets: {top: 47, bottom: 34, left: 0, right: 0}});
  await frames(10);
  const box = await b.eval("(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return [r.top, r.bottom, r.height]; })()");
  check(box[0] === 47 && box[1] === H - 34, `the canvas keeps out of the notch and the home band (${box.join(', ')})`);
  const drawn = await b.eval("document.getElementById('canvas').height");
  check(Math.abs(drawn - (H - 81) * DPR) <= 1, `the game draws for the space it has (${drawn} px high)`);
  await b.send('Emulation.setSafeAreaInsetsOverride', {insets: {}});

  // A phone turned sideways in a tab is asked to turn back (installed, the manifest keeps it upright).
  const turnShown = () => b.eval("getComputedStyle(document.getElementById('turn')).display !== 'none'");
  check(!await turnShown(), 'an upright phone is not asked to turn');
  await b.send('Emulation.setDeviceMetricsOverride', {width: 844, height: 390, deviceScaleFactor: DPR, mobile: true});
  await b.until("getComputedStyle(document.getElementById('turn')).display !== 'none'", 5000, 'the hint to turn upright');
  check(true, 'a phone held sideways in a tab is asked to turn upright');
  await b.send('Emulation.setDeviceMetricsOverride', {width: W, height: H, deviceScaleFactor: DPR, mobile: true});
  check(!await turnShown(), 'turned upright again, the hint goes');
  const manifest = JSON.parse(readFileSync(join(siteDir, 'manifest.webmanifest'), 'utf8'));
  check(manifest.orientation === 'portrait', `the installed game stays upright (${manifest.orientation})`);

  // Reduced motion starts as the browser asks (prefers-reduced-motion) while the player has not set it.
  const motionShown = async () => (await dump('Canvas/SettingsPanel/Card/MotionSwitch'))[0]?.text;
  check(await motionShown() === 'Off', `full motion where the browser does not ask for less (${await motionShown()})`);
  await b.send('Emulation.setEmulatedMedia', {features: [{name: 'prefers-reduced-motion', value: 'reduce'}]});
  await b.reload();
  await b.until(menuMark, 20000, 'the menu with less motion asked for');
  check(await motionShown() === 'On', `the browser's wish for less motion turns reduced motion on (${await motionShown()})`);
  await b.send('Emulation.setEmulatedMedia', {features: []});

  // The page came with its Latin fonts only; a name typed in another script
  // brings that script's fonts, after the first screen, and shows as typed;
  // a letter no font has is refused with its reason. (The few glyphs of the
  // languages' own names come after the first screen for the language button.)
  const fontFiles = () => b.eval("performance.getEntriesByType('resource').map((e) => e.name)" +
    ".filter((n) => n.includes('/fonts/')).map((n) => n.slice(n.lastIndexOf('/') + 1))" +
    ".filter((n) => !n.startsWith('LanguageNames-'))");
  check((await fontFiles()).length === 0, `the first download brings no other script's fonts (${await fontFiles()})`);
  const typed = {ja: '\u661f\u307b\u3057', ar: '\u0646\u062c\u0645\u0629 \u0633\u0639\u064a\u062f\u0629',
    hi: '\u0924\u093e\u0930\u093e \u0915\u094d\u0937\u093f\u0924\u093f', ko: '\ubcc4\ube5b \ud558\ub298'};
  const packOf = {ja: 'NotoSansCJK-Regular.ttf', ar: 'NotoSansArabic-Regular.ttf',
    hi: 'NotoSansDevanagari-Regular.ttf', ko: 'NotoSansHangul-Regular.ttf'};
  await play('names.txt', async (file) => {
    const lang = (file.match(/^names_design_(\w+)\.png$/) || [])[1];
    if (!lang) return;
    const [label] = await dump('Canvas/CreatePopUI/Name/NameField/Text');
    await b.until(`performance.getEntriesByType('resource').some((e) => e.name.endsWith('/fonts/${packOf[lang]}'))`,
      20000, `the fonts for a name in ${lang} (the field reads "${label?.text}")`);
    check(label?.text === typed[lang], `a name typed in ${lang} is kept as typed (${label?.text})`);
    if (lang === 'ja') {
      const fetched = await fontFiles();
      check(fetched.length === 1, `a Japanese name brings the kanji and kana fonts alone (${fetched})`);
    }
    if (lang === 'ko') {
      const [help] = await dump('Canvas/CreatePopUI/Name/NameHelp');
      check(help?.text === "That letter can't be shown here", `a letter no font has is refused, saying why (${help?.text})`);
    }
  });

  if (measure) {
    // A phone's link: 9 Mbit/s down, 60 ms each way, nothing cached.
    await b.send('Network.setCacheDisabled', {cacheDisabled: true});
    await b.send('Network.setBypassServiceWorker', {bypass: true});
    await b.send('Network.emulateNetworkConditions', {offline: false, latency: 60,
      downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8});
    await b.reload();
    await b.until(menuMark, 30000, 'the menu over the slow link');
    measured.menuThrottledMs = await b.eval("performance.getEntriesByName('popit-menu')[0].startTime");
    await b.send('Network.emulateNetworkConditions', {offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
    await b.send('Network.setBypassServiceWorker', {bypass: false});
    await b.send('Network.setCacheDisabled', {cacheDisabled: false});
    await frames(90);
    await tapAt(...await centre('Canvas/LoadingArea/LoadingFinishButton'));
    if ((await dump('Canvas/WelcomePanel/Card/Close'))[0]?.active)
      await tapAt(...await centre('Canvas/WelcomePanel/Card/Close'));

    // A finger dragging over the play screen: the frames' CPU time in the page.
    await tapAt(...await centre('Canvas/Menu/Toys/Grid/Toy0'));
    await frames(30);
    await b.eval('Module.popitFrames.times.length = 0');
    for (const y of [720, 920, 1120, 1320]) await b.drag(...css(200, y), ...css(880, y), 40, p.stepMs);
    const times = await b.eval('Module.popitFrames.times.slice()');
    times.sort((x, y) => x - y);
    measured.dragFrameMedianMs = times[times.length >> 1];
    measured.dragFrameP95Ms = times[Math.floor(times.length * 0.95)];
    measured.dragFrames = times.length;
  }
});
if (measure) console.log('measured ' + JSON.stringify(measured));
t.end();
