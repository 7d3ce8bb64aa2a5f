// Keeps the game playable offline after the first visit: the page's own files
// are cached on install and served from the cache. They never change under
// one cache name (the build names the cache after them), so a hit is served
// with no second download; a new build comes with a new worker, which caches
// the new files beside the old ones before it takes over. The settings file
// may change without a build: it is served from the cache and refreshed in the
// background. A language's fonts, words and country names (fonts/, locale/)
// are fetched only when it is spoken and kept once they came, so offline play
// keeps the player's language; a new worker fetches again those its cache
// before held. The services (leaderboard, country, flags) always go to the
// network, so the game sees them as unreachable when offline.
const CACHE = 'popit-v1';
const FILES = ['./', 'index.html', 'popit.js', 'popit.wasm', 'popit.data', 'manifest.webmanifest',
               'icon-192.png', 'icon-512.png', 'notices.html'];

function isLanguageFile(url) {
  return url.origin === location.origin && (url.pathname.includes('/fonts/') || url.pathname.includes('/locale/'));
}

// The language files the caches of earlier builds kept, fetched anew into
// this one (they may have changed with the build); one that fails is left
// to come when it is asked for.
async function keepLanguageFiles(cache) {
  const wanted = new Set();
  for (const key of await caches.keys()) {
    if (key === CACHE) continue;
    for (const r of await (await caches.open(key)).keys())
      if (isLanguageFile(new URL(r.url))) wanted.add(r.url);
  }
  await Promise.all([...wanted].map((u) => cache.add(u).catch(() => {})));
}

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES).then(() => keepLanguageFiles(c)))
      .then(() => self.skipWaiting()));
});

// The page hands over the language files it fetched before this worker took
// it over (a first visit's): kept like those fetched through it.
self.addEventListener('message', (e) => {
  const urls = (e.data && Array.isArray(e.data.keep) ? e.data.keep : []).filter((u) => {
    try {
      return isLanguageFile(new URL(u));
    } catch (err) {
      return false;
    }
  });
  if (!urls.length) return;
  e.waitUntil(caches.open(CACHE).then((cache) => Promise.all(urls.map((u) =>
      cache.match(u).then((hit) => hit || cache.add(u)).catch(() => {})))));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

function isPageFile(url) {
  if (url.origin !== location.origin) return false;
  const name = url.pathname.slice(url.pathname.lastIndexOf('/') + 1);
  // A script's fonts and a language's country names, fetched when a language
  // or a name needs them, are kept once they came.
  return name === '' || FILES.includes(name) || name === 'popit.toml' || isLanguageFile(url);
}

self.addEventListener('fetch', (e) => {
  const url = new URL(e.request.url);
  if (e.request.method !== 'GET' || !isPageFile(url)) return;
  const settings = url.pathname.endsWith('/popit.toml');
  e.respondWith(caches.open(CACHE).then((cache) => cache.match(e.request, {ignoreSearch: true}).then((hit) => {
    if (hit && !settings) return hit;
    const fresh = fetch(e.request).then((r) => {
      if (r.ok) cache.put(e.request, r.clone());
      return r;
    });
    if (hit) {
      e.waitUntil(fresh.catch(() => {}));
      return hit;
    }
    return fresh;
  })));
});
