// The page left alone, as a player leaves a phone between touches: the menu,
// then a toy opened from it, each for REST_SECONDS (60) seconds after a few
// seconds to settle. Prints the CPU the page's renderer process and the GPU
// process (SwiftShader draws there) used, as a share of one core, and the
// frames the game ran and drew a minute.
// Usage: node rest_probe.mjs SITE_DIR SOURCE_DIR
import {launch, sleep} from './cdp.mjs';
import {player} from './player.mjs';
import {serve} from './serve.mjs';
const [siteDir, sourceDir] = process.argv.slice(2);
const seconds = +(process.env.REST_SECONDS || 60);
const W = 540, H = 960, DPR = 1;
const site = await serve(siteDir);
const b = await launch({width: W, height: H, scale: DPR});
const p = player(b, sourceDir, {W, H, DPR});
await b.goto(site.url);
await b.until("performance.getEntriesByName('popit-menu').length > 0", 30000, 'the menu');
await p.tap('Canvas/LoadingArea/LoadingFinishButton');
await p.tap('Canvas/WelcomePanel/Card/Close');

async function cpuSeconds() {
  const {processInfo} = await b.send('SystemInfo.getProcessInfo', {}, null);
  const by = {};
  for (const q of processInfo) by[q.type] = (by[q.type] || 0) + q.cpuTime;
  return by;
}
async function rest(name) {
  await sleep(3000);
  const f0 = await b.eval('({count: Module.popitFrames.count, drawn: Module.popitFrames.drawn})');
  const c0 = await cpuSeconds(), t0 = Date.now();
  await sleep(seconds * 1000);
  const c1 = await cpuSeconds(), wall = (Date.now() - t0) / 1000;
  const f1 = await b.eval('({count: Module.popitFrames.count, drawn: Module.popitFrames.drawn})');
  const pct = (type) => ((c1[type] || 0) - (c0[type] || 0)) / wall * 100;
  console.log(`${name}: renderer ${pct('renderer').toFixed(2)} % of a core, gpu ${pct('GPU').toFixed(2)} %, ` +
      `browser ${pct('browser').toFixed(2)} %; frames ${((f1.count - f0.count) * 60 / wall).toFixed(0)} a minute, ` +
      `drawn ${((f1.drawn - f0.drawn) * 60 / wall).toFixed(0)} a minute`);
}
await rest('menu');
await p.tap('Canvas/Menu/Toys/Grid/Toy0');
await rest('resting toy');
await b.close();
await site.close();
