// How long the page takes from navigation to the menu: a first visit (fresh
// profile, nothing cached) and three visits after it, with the page's
// timeline marks. Usage: node startup_probe.mjs SITE_DIR [RUNS]
import {launch, sleep} from './cdp.mjs';
import {serve} from './serve.mjs';
const [siteDir, runsArg] = process.argv.slice(2);
const site = await serve(siteDir);
for (let run = 0; run < (+runsArg || 1); ++run) {
  const b = await launch({width: 540, height: 960, scale: 1});
  // A player's browser is running before the page is opened.
  await sleep(+(process.env.SETTLE_MS || 0));
  const line = [];
  for (let i = 0; i < 4; ++i) {
    if (i == 0) await b.goto(site.url); else await b.reload();
    await b.until("performance.getEntriesByName('popit-menu').length > 0", 20000);
    line.push(await b.eval(`performance.getEntriesByType('mark').map(m => m.name.slice(6) + '=' + Math.round(m.startTime)).join(' ') +
        ' frames=' + Module.popitFrames.times.slice(0, 40).map(Math.round).join(',')`));
  }
  console.log('first: ' + line[0] + '\n  again: ' + line.slice(1).map((l) => l.split(' ').find((w) => w.startsWith('menu='))).join(' '));
  await b.close();
}
await site.close();
