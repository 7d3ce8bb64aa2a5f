// Bad days for the game's page in headless Chromium, each met with one line
// on the screen while the game goes on and nothing stored is lost:
// - a leaderboard on another address, reachable, then offline, then one that
//   sends no CORS headers;
// - files picked in the designer that are no picture or no sound, then a real
//   picture, kept with the saved toy across a closed tab;
// - the page hidden while a save is being written, then the tab closed;
// - the browser's storage full, then room again;
// - a browser that refuses the game any storage.
// Usage: node bad_input_test.mjs SITE_DIR SOURCE_DIR
import {createServer} from 'node:http';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {launch, sleep} from './cdp.mjs';
import {player} from './player.mjs';
import {serve} from './serve.mjs';
import {tally} from './tally.mjs';

const [siteDir, sourceDir] = process.argv.slice(2).map((d) => resolve(d));
const W = 540, H = 960, DPR = 1;
const t = tally();
const check = t.check;

// A leaderboard on an address of its own: under /cors/ it lets other
// addresses read its answers, under /nocors/ it does not.
const asked = [];
const board = createServer((req, res) => {
  asked.push(req.url);
  const cors = req.url.startsWith('/cors/');
  const headers = {'Content-Type': 'text/plain', ...(cors ? {'Access-Control-Allow-Origin': '*'} : {})};
  if (/\/lb\/pub\/pipe\/0\/10$/.test(req.url)) return res.writeHead(200, headers).end('Norway|5\nJapan|3\n');
  if (/\/lb\/pub\/pipe$/.test(req.url)) return res.writeHead(200, headers).end('Norway|5\nJapan|3\n');
  res.writeHead(404, headers).end('not found');
});
await new Promise((r) => board.listen(0, '127.0.0.1', r));
const boardUrl = `http://127.0.0.1:${board.address().port}`;
const settings = (prefix) => `[leaderboard]\nweb_url = "${boardUrl}/${prefix}/lb/"\npublic_code = "pub"\n`;

const files = mkdtempSync(join(tmpdir(), 'popit-picked-'));
const words = join(files, 'words.png');
writeFileSync(words, 'these are words, not pixels');
const noise = join(files, 'noise.mp3');
writeFileSync(noise, Buffer.from(Array.from({length: 6000}, (_, i) => (i * 2654435761) >>> 24)));
const photo = join(siteDir, 'icon-512.png');
// Real sounds the browser decodes itself (MP3 always; Ogg Vorbis where it
// can, else the page's own decoder), and an Ogg file cut off midway.
const sounds = join(sourceDir, 'tests/browser/sounds');
const cutOgg = join(files, 'cut.ogg');
{
  const ogg = readFileSync(join(sounds, 'tone.ogg'));
  writeFileSync(cutOgg, ogg.subarray(0, Math.floor(ogg.length * 2 / 3)));
}

const menuMark = "performance.getEntriesByName('popit-menu').length > 0";
async function intoTheMenu(b, p) {
  await b.until(menuMark, 30000, 'the menu');
  // The cover's button shows once its progress bar has filled (every visit).
  await p.tapAt(...await p.centre('Canvas/LoadingArea/LoadingFinishButton', 30000));
  if ((await p.dump('Canvas/WelcomePanel/Card/Close'))[0]?.active) await p.tap('Canvas/WelcomePanel/Card/Close');
}
async function statusLine(p) {
  const [o] = await p.dump('Canvas/LeaderboardPanel/Leaderboard/Status');
  return o && o.active ? o.text : '';
}
async function untilStatus(b, p, want, ms = 20000) {
  const end = Date.now() + ms;
  for (;;) {
    const line = await statusLine(p);
    if (want.test(line)) return line;
    if (Date.now() > end) throw new Error(`the top ten's line is "${line}", not ${want}`);
    await sleep(150);
  }
}
const offline = (b, on) => b.send('Network.emulateNetworkConditions',
    {offline: on, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
const prefs = async (b) => JSON.parse((await b.eval("popitScript('prefs')")).split('\n').find((l) => l.startsWith('{')));
// The game's log lines since it was last read that match, the first of them ('' for none).
async function logged(b, re) {
  const lines = (await b.eval("popitScript('log')")).split('\n');
  return lines.find((l) => re.test(l)) || '';
}
// Whether a write of a few megabytes to a scratch database is refused.
async function quotaHolds(b) {
  return (await b.eval(`new Promise((done) => {
    const open = indexedDB.open('popit-quota-probe', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('s');
    open.onerror = () => done(true);
    open.onsuccess = () => {
      const db = open.result;
      const tx = db.transaction('s', 'readwrite');
      tx.objectStore('s').put(new Uint8Array(4 << 20), 'probe');
      tx.oncomplete = () => { db.close(); indexedDB.deleteDatabase('popit-quota-probe'); done(false); };
      tx.onabort = () => { db.close(); done(true); };
    };
  })`));
}
// Every write's transaction aborts as a full storage's does.
const refuseWrites = `window.popitTestPut = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function() {
    // The transaction's abort answers the write; its requests never do.
    const tx = this.transaction;
    if (!tx.popitRefused) {
      tx.popitRefused = true;
      Object.defineProperty(tx, 'error', {value: new DOMException('The quota has been exceeded.', 'QuotaExceededError')});
      tx.abort();
    }
    return {};
  };
  true`;
// The write-through settles: nothing in flight, nothing waiting.
const settled = (b) => b.until('!Module.popitSyncing && !Module.popitSyncAgain', 20000, 'the stored files are written');

// ---- A leaderboard elsewhere, files that are not what they say, a save hidden, storage full ----
{
  const site = await serve(siteDir, {files: {'/popit.toml': settings('cors')}});
  const b = await launch({width: W, height: H, scale: DPR});
  const p = player(b, sourceDir, {W, H, DPR});
  await t.session(b, site, async () => {
    await b.send('Page.setInterceptFileChooserDialog', {enabled: true});
    const pick = async (button, file) => {
      const chooser = b.waitFor((m) => m.method === 'Page.fileChooserOpened', 15000);
      await p.tap(button);
      const {params} = await chooser;
      await b.send('DOM.setFileInputFiles', {files: [file], backendNodeId: params.backendNodeId});
    };

    await b.goto(site.url);
    await intoTheMenu(b, p);

    // The top ten from another address, then offline, then back.
    await p.tap('Canvas/Menu/Leaderboard');
    await b.until(`popitScript('dump Canvas/LeaderboardPanel/Leaderboard/Row0/Name').includes('"text":"Norway"')`, 20000,
        'the top ten from the leaderboard');
    check(await statusLine(p) === '', 'the top ten shows no line while its rows are current');
    await offline(b, true);
    const line = await untilStatus(b, p, /\S/);
    check(line === 'Cannot reach the leaderboard; trying again', `offline, the top ten says so: "${line}"`);
    if (process.env.POPIT_SHOTS) writeFileSync(join(process.env.POPIT_SHOTS, 'top_offline.png'), (await b.screenshot()).png);
    check((await p.dump('Canvas/LeaderboardPanel/Leaderboard/Row0/Name'))[0]?.text === 'Norway', 'and keeps its rows');
    await offline(b, false);
    await untilStatus(b, p, /^$/);
    check(true, 'online again, the line goes with the next rows');
    await p.tap('Canvas/LeaderboardPanel/Close');

    // The designer, to its background.
    const D = 'Canvas/CreatePopUI/', O = 'Canvas/CreatePopUIOverlay/';
    const step = async (path) => { await p.tap(path); await p.frames(50); };
    await p.tap('Canvas/Menu/Create');
    await p.tap(D + 'Shapes/List/Grid/Hexagon/Button');
    await step(D + 'Shapes/Next');
    await step(D + 'Paint/Body/Next');
    await p.tap(O + 'GuideUI/RingGuide/Ok');
    await step(D + 'Paint/FrontRings/Next');
    await step(D + 'Paint/BackRings/Next');
    await p.tap(O + 'GuideUI/PopGuide/Ok');
    await step(D + 'Paint/FrontPops/Next');
    await step(D + 'Paint/BackPops/Next');

    // Words for a picture, noise for a sound, then a real picture.
    await pick(D + 'Backgrounds/Photo', words);
    const said = await p.untilToast(/^Cannot use that picture/);
    check(said.startsWith('Cannot use that picture: "words.png": '), `a file that is no picture is said so: "${said}"`);
    if (process.env.POPIT_SHOTS) writeFileSync(join(process.env.POPIT_SHOTS, 'no_picture.png'), (await b.screenshot()).png);
    // A file gone before the browser could read it.
    await pick(D + 'Backgrounds/Photo', join(files, 'gone.png'));
    const unread = await p.untilToast(/^Could not read/);
    check(/^Could not read that file \(.+\)$/.test(unread), `a file the browser cannot read is said so: "${unread}"`);
    await pick(D + 'Backgrounds/Photo', photo);
    await b.until(`popitScript('dump @AllCreatingPops').includes('icon-512.png')`, 10000, 'the picture is the toy\'s background');
    await step(D + 'Backgrounds/Next');
    await pick(D + 'Sounds/OwnSound', noise);
    const noSound = await p.untilToast(/^Cannot use that sound/);
    check(noSound.startsWith('Cannot use that sound: "noise.mp3": '), `a file that is no sound is said so: "${noSound}"`);
    const cut = await (async () => {
      await pick(D + 'Sounds/OwnSound', cutOgg);
      return p.untilToast(/^Cannot use that sound: "cut\.ogg"/);
    })();
    check(cut.endsWith('Ogg file is cut short'), `an Ogg file cut off midway is said so: "${cut}"`);
    for (const name of ['tone.mp3', 'tone.ogg']) {
      await pick(D + 'Sounds/OwnSound', join(sounds, name));
      await b.until(`popitScript('dump @AudioSource').includes('"${name}"')`, 10000, `the picked ${name} is the toy's sound`);
      check(!(await p.toasts()).some((l) => l.includes(name)), `a picked ${name} is decoded and plays`);
    }
    await step(D + 'Sounds/Next');
    await p.tap(D + 'Name/NameField');
    await b.until('document.activeElement === Module.popitInput', 5000, 'the keyboard opens for the field');
    await b.send('Input.insertText', {text: 'Photo'});
    await p.frames(4);

    // The save, and the page hidden while its files are being written to the
    // browser's storage (the moment the write starts); then the tab is closed.
    await b.eval(`(() => {
      const syncfs = FS.syncfs;
      FS.syncfs = function(populate, done) {
        syncfs.apply(this, arguments);
        if (populate || window.popitHidden) return;
        window.popitHidden = {inFlight: Module.popitSyncing === true};
        Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
        document.dispatchEvent(new Event('visibilitychange'));
        window.popitHidden.queued = Module.popitSyncAgain === true;
      };
      return true;
    })()`);
    await b.tap(...await p.centre(D + 'Name/Next'), 90);
    await b.until('window.popitHidden !== undefined', 10000, 'the save is written');
    await settled(b);
    const hidden = await b.eval('window.popitHidden');
    check(hidden.inFlight && hidden.queued, 'hidden while the save was being written, the store on hiding waits its turn');
    check(await b.eval('!Module.popitSyncFailures'), 'both writes went through');
    await b.reopen();
    await b.send('Page.setInterceptFileChooserDialog', {enabled: true});
    await b.goto(site.url);
    await intoTheMenu(b, p);
    const stored = await prefs(b);
    const picture = stored.POP_BG_FILE_PATH0;
    check(stored.POP_NAME_0 === 'Photo' && stored.POP_BG_0 === -1, `the tab closed after the save, the toy is kept (${stored.POP_NAME_0})`);
    check(picture && await b.eval(`FS.analyzePath(${JSON.stringify(picture)}).exists`),
        `its picked picture is kept with it (${picture})`);
    await p.tap('Canvas/Menu/MyToys');
    await p.frames(30);
    const [item] = await p.dump('Canvas/Menu/Gallery/Scroll/Content/GalleryHexagon');
    check(item && item.active, 'the gallery lists it');
    if (item) {
      p.shot = await b.screenshot();
      const r = item.rect.map((v) => v * p.scale);
      check(p.detail(r) > 12, `the gallery draws it with its picture (${p.detail(r)} colours in its tile)`);
    }
    await b.send('Input.dispatchKeyEvent', {type: 'keyDown', key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27});
    await p.frames(10);

    // Storage full: the change is said not stored, the game goes on; room
    // again, the next change stores both.
    await p.tap('Canvas/Menu/Toys/Grid/Toy0');
    await p.frames(20);
    // Writes from before settle, and the log is read up to here, before the
    // bound comes: the first write it fails (whatever made it) says so once.
    await settled(b);
    await b.eval("popitScript('log')");
    await b.send('Storage.overrideQuotaForOrigin', {origin: new URL(site.url).origin, quotaSize: 1});
    // Newer Chromiums take the override and go on storing: there the page's
    // writes are refused as a full storage refuses them (the transaction
    // aborts with a QuotaExceededError), and the game's own handling is what
    // is tested.
    const standIn = !(await quotaHolds(b));
    if (standIn) {
      console.log('# this Chromium does not hold an overridden quota: full storage is played by the page');
      await b.eval(refuseWrites);
    }
    // The browser may take a write or two to notice its new bound: a change
    // until it says so, each with more to write than before (as a newly picked
    // photo has; a write that only replaces bytes may still be let through).
    // The game's log holds each line a toast showed, so a line shown while the
    // test looked elsewhere is not missed.
    let full = '';
    for (let i = 0; i < 8 && !full; ++i) {
      await b.eval(`FS.writeFile('/data/grown-${i}.bin', new Uint8Array(256 * 1024)); true`);
      await p.tap('Canvas/Gameplay/TopBar/SoundButton');
      await settled(b);
      full = full || await logged(b, /did not store/);
    }
    check(full === 'This browser did not store the game (its storage for this page is full); it tries again at the next change',
        `storage full is said: "${full}"`);
    await b.drag(...p.css(200, 720), ...p.css(880, 720), 20, p.stepMs);
    await p.frames(5);
    check(true, 'the toy still plays with the storage full');
    await b.eval("FS.readdir('/data').filter((n) => n.startsWith('grown-')).forEach((n) => FS.unlink('/data/' + n)); true");
    await b.send('Storage.overrideQuotaForOrigin', {origin: new URL(site.url).origin});
    if (standIn) await b.eval('IDBObjectStore.prototype.put = window.popitTestPut; true');
    await p.tap('Canvas/Gameplay/TopBar/HapticButton');
    await settled(b);
    const back = await logged(b, /stored in this browser again/);
    check(back === 'The game is stored in this browser again', `room again is said: "${back}"`);
    await settled(b);
    const wanted = await prefs(b);
    await b.reload();
    await intoTheMenu(b, p);
    const after = await prefs(b);
    check(after.MUSIC_ === wanted.MUSIC_ && after.VIBRATION_ === wanted.VIBRATION_ && after.VIBRATION_ !== undefined,
        `both switches are kept (sound ${after.MUSIC_}, buzz ${after.VIBRATION_})`);
    check(after.POP_NAME_0 === 'Photo', 'and the toy saved before the storage filled');
  });
}

// ---- A browser that keeps nothing, and a leaderboard that shares nothing ----
{
  const site = await serve(siteDir, {files: {'/popit.toml': settings('nocors')}});
  const b = await launch({width: W, height: H, scale: DPR});
  const p = player(b, sourceDir, {W, H, DPR});
  await t.session(b, site, async () => {
    await b.send('Page.addScriptToEvaluateOnNewDocument', {source: `
      Object.defineProperty(window, 'indexedDB', {configurable: true, get() { return {
        open() { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); },
      }; }});`});
    await b.goto(site.url);
    await intoTheMenu(b, p);
    const refused = await p.untilToast(/keeps nothing/);
    check(/^This browser keeps nothing for the game \(.+\); play goes on$/.test(refused),
        `storage refused is said once the cover is gone: "${refused}"`);
    await p.tap('Canvas/Menu/Toys/Grid/Toy0');
    await p.frames(20);
    await b.drag(...p.css(200, 720), ...p.css(880, 720), 20, p.stepMs);
    await p.tap('Canvas/Gameplay/TopBar/SoundButton');
    await p.frames(20);
    check((await p.toasts()).every((l) => !/did not store/.test(l)), 'and it is not said again at every change');
    check(await b.eval('Module.popitFrames.count > 0') && !(await b.eval("popitScript('dump Canvas/Gameplay')")).includes('error'),
        'the toy plays');

    const before = asked.length;
    await b.send('Input.dispatchKeyEvent', {type: 'keyDown', key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27});
    await p.frames(10);
    if ((await p.dump('Canvas/Gameplay/StopRelaxing/Card/GoHome'))[0]?.active) await p.tap('Canvas/Gameplay/StopRelaxing/Card/GoHome');
    await p.tap('Canvas/Menu/Leaderboard');
    const line = await untilStatus(b, p, /\S/);
    check(line === 'Cannot reach the leaderboard; trying again', `a leaderboard that sends no CORS headers is said unreachable: "${line}"`);
    check(asked.slice(before).some((u) => u.startsWith('/nocors/')), 'though the request reached it');
  });
}

board.close();
rmSync(files, {recursive: true, force: true});
t.end();
