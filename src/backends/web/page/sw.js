// Keeps the game playable offline after the first visit: the page's own files
// are cached on install and served from the cache. They never change under
// one cache name (the build names the cache after them), so a hit is served
// with no second download; a new build comes with a new worker, which caches
// the new files beside the old ones before it takes over. The settings file
// may change without a build: it is served from the cache and refreshed in the
// background. The services (leaderboard, country, flags) always go to the
// network, so the game sees them as unreachable when offline.
const CACHE = 'popit-v1';
const FILES = ['./', 'index.html', 'popit.js', 'popit.wasm', 'popit.data', 'manifest.webmanifest',
               'icon-192.png', 'icon-512.png', 'notices.html'];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

function isPageFile(url) {
  if (url.origin !== location.origin) return false;
  const name = url.pathname.slice(url.pathname.lastIndexOf('/') + 1);
  // A script's fonts, fetched when a language or a name needs them, are kept
  // once they came.
  return name === '' || FILES.includes(name) || name === 'popit.toml' || url.pathname.includes('/fonts/');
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
