// A phone's numbers in headless Chromium: the time to the menu on loopback
// (fresh profile) and on a slow phone link (1.6 Mbit/s down, 150 ms round trip,
// nothing cached), and the frames' CPU time while a finger drags over a toy.
// Usage: node phone_probe.mjs SITE_DIR [WIDTHxHEIGHT@SCALE]   (a measurement, not a test)
import {launch, sleep} from './cdp.mjs';
import {serve} from './serve.mjs';

const [siteDir, shape = '390x844@3'] = process.argv.slice(2);
const [, w, h, r] = shape.match(/^(\d+)x(\d+)@([\d.]+)$/);
const site = await serve(siteDir);
const b = await launch({width: +w, height: +h, scale: +r});
const out = {shape};
const menu = "performance.getEntriesByName('popit-menu').length > 0";
const menuAt = "performance.getEntriesByName('popit-menu')[0].startTime";
try {
  await sleep(3000);  // a player's browser runs before the page opens
  await b.goto(site.url);
  await b.until(menu, 30000, 'the menu');
  out.menuLoopbackMs = Math.round(await b.eval(menuAt));

  await b.send('Network.setCacheDisabled', {cacheDisabled: true});
  await b.send('Network.setBypassServiceWorker', {bypass: true});
  await b.send('Network.emulateNetworkConditions', {offline: false, latency: 150,
    downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8});
  await b.reload();
  await b.until(menu, 120000, 'the menu over the slow link');
  out.menuSlowLinkMs = Math.round(await b.eval(menuAt));
  await b.send('Network.emulateNetworkConditions', {offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
  await b.send('Network.setBypassServiceWorker', {bypass: false});
  await b.send('Network.setCacheDisabled', {cacheDisabled: false});

  // A finger over the first toy, row by row.
  await sleep(1500);
  await b.eval(`popitScript('click Canvas/LoadingArea/LoadingFinishButton\\nframe 5\\nclick Canvas/WelcomePanel/Card/Close\\nframe 5\\nclick Canvas/Menu/Toys/Grid/Toy0\\nframe 30\\n')`);
  await sleep(500);
  const s = Math.min(+w / 1080, +h / 1920);
  await b.eval('Module.popitFrames.times.length = 0');
  for (const y of [720, 920, 1120, 1320]) await b.drag(200 * s, y * s, 880 * s, y * s, 40, 20);
  const times = (await b.eval('Module.popitFrames.times.slice()')).sort((x, y) => x - y);
  out.dragFrames = times.length;
  out.dragFrameMedianMs = +times[times.length >> 1].toFixed(2);
  out.dragFrameP95Ms = +times[Math.floor(times.length * 0.95)].toFixed(2);
  out.softwareGl = await b.eval('!!Module.popitSoftwareGl');
} catch (e) {
  out.error = e.message;
}
console.log(JSON.stringify(out));
await b.close();
await site.close();
