// The game's page in headless Chromium in the browser's language: a browser
// asking for German (navigator.languages) gets its first menu in German,
// German's words and country names fetched, once each, and only those; the
// settings card's language button then switches every screen when the next
// language's words come (held back by the server for a while), and fetches
// its names and fonts, which the service worker keeps for offline play (the
// first visit's words too); the pick opens the next visit in it; a damaged
// catalogue picked leaves the game in English, said in one line.
// Usage: node language_test.mjs SITE_DIR SOURCE_DIR
import {resolve} from 'node:path';
import {launch} from './cdp.mjs';
import {player} from './player.mjs';
import {serve} from './serve.mjs';
import {tally} from './tally.mjs';

const [siteDir, sourceDir] = process.argv.slice(2).map((d) => resolve(d));
const W = 540, H = 960, DPR = 1;
const t = tally();
const check = t.check;

// Russian's words come when the test lets them, and so does the service
// worker (the first visit's files are fetched before it takes over); Turkish's
// words are damaged.
let releaseRussian, releaseWorker;
const russianHeld = new Promise((r) => { releaseRussian = r; });
const workerHeld = new Promise((r) => { releaseWorker = r; });
const site = await serve(siteDir, {hold: {'/locale/ru/popit.mo': russianHeld, '/sw.js': workerHeld},
  files: {'/locale/tr/popit.mo': 'not a message catalogue'}});
const b = await launch({width: W, height: H, scale: DPR});
const p = player(b, sourceDir, {W, H, DPR});
const text = async (path) => (await p.dump(path))[0]?.text;
const untilText = (path, want, what) => b.until(`popitScript(${JSON.stringify('dump ' + path)}).split('\\n')
    .some((l) => l.startsWith('{') && JSON.parse(l).text === ${JSON.stringify(want)})`, 10000, what);
const fetched = () => b.eval(`performance.getEntriesByType('resource').map((e) => e.name)
    .filter((n) => n.includes('/locale/')).map((n) => n.replace(/^.*\\/locale\\//, ''))`);

// Whether a cache of the service worker holds the site's file `name`.
const cached = (name) => `caches.keys().then((keys) => Promise.all(keys.map((k) => caches.open(k)
    .then((c) => c.match('${site.url}'.replace(/[^/]*$/, '') + '${name}'))))).then((hits) => hits.some((h) => h))`;

await t.session(b, site, async () => {
  await b.send('Page.addScriptToEvaluateOnNewDocument', {source: `
    Object.defineProperty(navigator, 'languages', {get: () => ['de-DE', 'de', 'en']});
    Object.defineProperty(navigator, 'language', {get: () => 'de-DE'});`});
  await b.goto(site.url);
  await b.until("performance.getEntriesByName('popit-menu').length > 0", 20000, 'the menu');
  await p.tap('Canvas/LoadingArea/LoadingFinishButton');
  await p.tap('Canvas/WelcomePanel/Card/Close');
  check(await text('Canvas/Menu/Adventure/Label') === 'Abenteuer', 'the menu speaks the browser\'s German');
  await b.until(`performance.getEntriesByType('resource').some((e) => e.name.endsWith('/locale/de/iso_3166-1.mo'))`,
    10000, "German's country names are fetched");
  check(JSON.stringify((await fetched()).sort()) === JSON.stringify(['de/iso_3166-1.mo', 'de/popit.mo']),
    `only German's words and country names come, once each (${JSON.stringify(await fetched())})`);
  // Fetched before the worker took the page over, they are handed to it.
  check(await b.eval('navigator.serviceWorker.controller === null'), 'no worker has the page yet');
  releaseWorker();
  await b.until(cached('locale/de/popit.mo'), 20000, "the worker keeps German's words from the first visit");

  await p.tap('Canvas/Menu/Settings');
  // Every language's own name reads on the language button before that
  // language's pack comes: a few glyphs of each script, fetched after the
  // first screen, and not the whole packs.
  const fontsFetched = () => b.eval(`performance.getEntriesByType('resource').map((e) => e.name)
      .filter((n) => n.includes('/fonts/')).map((n) => n.replace(/^.*\\/fonts\\//, ''))`);
  for (const script of ['Cyrillic', 'Arabic', 'Devanagari', 'Japanese', 'Korean'])
    await b.until(`performance.getEntriesByType('resource').some((e) => e.name.endsWith('/fonts/LanguageNames-${script}.ttf'))`,
      10000, `the ${script} letters of the languages' names are fetched`);
  check(!(await fontsFetched()).some((n) => n.startsWith('Noto')),
    `the other scripts' whole packs wait for their language (${JSON.stringify(await fontsFetched())})`);
  await p.tap('Canvas/SettingsPanel/Card/LanguageSwitch');
  check(await text('Canvas/SettingsPanel/Card/LanguageSwitch/Label') === 'Русский', 'the button steps to Russian');
  await p.frames(10);
  check(await text('Canvas/SettingsPanel/Card/Title') === 'Extras' && await text('Canvas/Menu/Adventure/Label') === 'Abenteuer',
    'the screens stay German, whole, while Russian\'s words are on their way');
  releaseRussian();
  await untilText('Canvas/Menu/Adventure/Label', 'Приключение', 'the menu is in Russian once its words came');
  check(await text('Canvas/SettingsPanel/Card/Title') === 'Опции', 'the card is in Russian too');
  await b.until(`performance.getEntriesByType('resource').some((e) => e.name.endsWith('/locale/ru/iso_3166-1.mo'))`,
    10000, "Russian's country names are fetched");

  // The pick outlasts a reload, the browser's German notwithstanding.
  await b.goto(site.url);
  await b.until("performance.getEntriesByName('popit-menu').length > 0", 20000, 'the menu again');
  check(await text('Canvas/Menu/Adventure/Label') === 'Приключение', 'the picked Russian is kept');
  await b.until(`performance.getEntriesByType('resource').some((e) => e.name.endsWith('/fonts/DejaVuSansExtended.ttf'))`,
    10000, "Russian's letters are fetched after the first screen");

  // Offline, Russian is still spoken, in its own letters, its countries
  // named in it: the worker kept what the language fetched.
  await b.until('navigator.serviceWorker.controller !== null', 20000, 'the service worker controls the page');
  await b.until(cached('locale/ru/iso_3166-1.mo'), 10000, "the worker keeps Russian's country names");
  await b.until(cached('locale/ru/popit.mo'), 10000, "the worker keeps Russian's words");
  await b.until(cached('fonts/DejaVuSansExtended.ttf'), 10000, "the worker keeps Russian's letters");
  await b.send('Network.emulateNetworkConditions', {offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
  await b.reload();
  await b.until("performance.getEntriesByName('popit-menu').length > 0", 20000, 'the menu offline');
  check(await text('Canvas/Menu/Adventure/Label') === 'Приключение', 'offline the game still speaks Russian');
  for (const name of ['locale/ru/iso_3166-1.mo', 'locale/ru/popit.mo', 'fonts/DejaVuSansExtended.ttf'])
    check(await b.eval(`fetch('${name}').then((r) => r.ok, () => false)`), `offline ${name} comes from the worker`);
  await b.send('Network.emulateNetworkConditions', {offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1});

  // Turkish, next on the button, comes damaged: English, said once, and play goes on.
  const said = () => b.console.filter((l) => l.includes('The Türkçe catalogue')).length;
  await p.tap('Canvas/LoadingArea/LoadingFinishButton');
  await p.tap('Canvas/WelcomePanel/Card/Close');
  await p.tap('Canvas/Menu/Settings');
  await p.tap('Canvas/SettingsPanel/Card/LanguageSwitch');
  await untilText('Canvas/Menu/Adventure/Label', 'Adventure', 'a damaged catalogue leaves the menu in English');
  check(await text('Canvas/SettingsPanel/Card/LanguageSwitch/Label') === 'English', 'the button says English is spoken');
  check(said() === 1, `the damaged catalogue is said in one line (${said()})`);
  await p.tap('Canvas/SettingsPanel/Card/Done');
  await p.tap('Canvas/Menu/Settings');
  check(await text('Canvas/SettingsPanel/Card/Title') === 'Settings', 'the game goes on, in English');
});
t.end();
