// Keeps the game playable offline after the first visit: the page's own files
// are cached on install and served from the cache, refreshed in the
// background; the services (leaderboard, country, flags) always go to the
// network, so the game sees them as unreachable when offline.
// The build names the cache after its files (cmake/WebVersion.cmake).
const CACHE = 'popit-v1';
const FILES = ['./', 'index.html', 'popit.js', 'popit.wasm', 'popit.data', 'manifest.webmanifest',
               'icon-192.png', 'icon-512.png'];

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
  return name === '' || FILES.includes(name) || name === 'popit.toml';
}

self.addEventListener('fetch', (e) => {
  const url = new URL(e.request.url);
  if (e.request.method !== 'GET' || !isPageFile(url)) return;
  e.respondWith(caches.open(CACHE).then((cache) => cache.match(e.request, {ignoreSearch: true}).then((hit) => {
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
