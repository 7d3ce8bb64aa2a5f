// Every screen of the game's page at the shapes of common phones and a
// tablet, upright and sideways, as PNGs to look at: the loading screen, the
// welcome, the menu, the gallery, the top ten, relax play and its question,
// an adventure, the designer's steps and the last-bubble game.
// Usage: node screens.mjs SITE_DIR OUT_DIR [WIDTHxHEIGHT@SCALE ...]
// (not part of the test command: a look for people, not a check)
import {mkdirSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {launch, sleep} from './cdp.mjs';
import {serve} from './serve.mjs';

const [siteDir, outDir, ...wanted] = process.argv.slice(2);
const shapes = (wanted.length ? wanted : ['360x800@2', '390x844@3', '412x915@2', '820x1180@2', '844x390@3'])
  .map((s) => {
    const [, w, h, r] = s.match(/^(\d+)x(\d+)(?:@([\d.]+))?$/);
    return {name: `${w}x${h}`, width: +w, height: +h, scale: +(r || 1)};
  });

// Each screen: the script lines that lead there from the one before.
const screens = [
  ['menu', ['click Canvas/LoadingArea/LoadingFinishButton', 'frame 5', 'click Canvas/WelcomePanel/Card/Close', 'frame 10']],
  ['gallery', ['click Canvas/Menu/MyToys', 'frame 10']],
  ['top_countries', ['click Canvas/Menu/Gallery/Close', 'click Canvas/Menu/Leaderboard', 'frame 20']],
  ['relax', ['click Canvas/LeaderboardPanel/Close', 'click Canvas/Menu/Toys/Grid/Toy0', 'frame 30']],
  ['relax_leave', ['click Canvas/Gameplay/TopBar/HomeButton', 'frame 10']],
  ['adventure', ['click Canvas/Gameplay/StopRelaxing/Card/GoHome', 'frame 10', 'click Canvas/Menu/Adventure', 'frame 30']],
  ['design_shape', ['click Canvas/Gameplay/TopBar/HomeButton', 'frame 5', 'click Canvas/Gameplay/StopAdventure/Card/GoHome',
    'frame 10', 'click Canvas/Menu/Create', 'frame 20']],
  ['design_paint', ['click Canvas/CreatePopUI/Shapes/Next', 'frame 10']],
  ['design_rings', ['click Canvas/CreatePopUI/Paint/Body/Next', 'frame 40']],
  ['design_background', ['click Canvas/CreatePopUIOverlay/GuideUI/RingGuide/Ok', 'click Canvas/CreatePopUI/Paint/FrontRings/Next',
    'frame 40', 'click Canvas/CreatePopUI/Paint/BackRings/Next', 'frame 40', 'click Canvas/CreatePopUIOverlay/GuideUI/PopGuide/Ok',
    'click Canvas/CreatePopUI/Paint/FrontPops/Next', 'frame 40', 'click Canvas/CreatePopUI/Paint/BackPops/Next', 'frame 20']],
  ['design_sound', ['click Canvas/CreatePopUI/Backgrounds/Next', 'frame 10']],
  ['design_name', ['click Canvas/CreatePopUI/Sounds/Next', 'frame 10']],
  ['last_bubble_setup', ['click Canvas/CreatePopUI/TopBar/HomeButton', 'frame 5',
    'click Canvas/CreatePopUIOverlay/ForceGoHomePanel/Card/GoHome', 'frame 10', 'click Canvas/Menu/LastBubble', 'frame 10']],
  ['last_bubble', ['click LastBubble/Setup/Card/TwoPlayers', 'frame 5', 'click LastBubble/Screen/RulesPanel/Card/GotIt', 'frame 20']],
];

mkdirSync(outDir, {recursive: true});
const site = await serve(siteDir);
for (const shape of shapes) {
  const b = await launch(shape);
  try {
    await b.goto(site.url);
    await sleep(300);
    writeFileSync(join(outDir, `${shape.name}_loading.png`), (await b.screenshot()).png);
    await b.until("performance.getEntriesByName('popit-menu').length > 0", 30000, 'the menu');
    await sleep(1500);
    writeFileSync(join(outDir, `${shape.name}_cover.png`), (await b.screenshot()).png);
    for (const [name, lines] of screens) {
      const answer = await b.eval(`popitScript(${JSON.stringify(lines.join('\n') + '\n')})`);
      if (answer.includes('error:')) console.log(`${shape.name} ${name}: ${answer.trim()}`);
      await sleep(400);
      writeFileSync(join(outDir, `${shape.name}_${name}.png`), (await b.screenshot()).png);
    }
    console.log(`${shape.name}: ${screens.length + 2} screens`);
  } catch (e) {
    console.log(`${shape.name}: ${e.message}\n${b.console.slice(-10).join('\n')}`);
  } finally {
    await b.close();
  }
}
await site.close();
