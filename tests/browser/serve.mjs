// A static server for the built page on 127.0.0.1: content types, gzip for
// those that ask, no caching headers beyond the browser's defaults.
import {createServer} from 'node:http';
import {readFile} from 'node:fs/promises';
import {extname, join, normalize} from 'node:path';
import {gzipSync} from 'node:zlib';

const types = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
  '.toml': 'text/plain; charset=utf-8'};

// Files are compressed when the server starts, as a deployment would have
// them ready, so that the first visit's times are the page's own.
async function compressAll(root, zipped) {
  const {readdir} = await import('node:fs/promises');
  for (const name of await readdir(root)) {
    const file = normalize(join(root, name));
    if (extname(file) === '.png') continue;
    try { zipped.set(file, gzipSync(await readFile(file), {level: 9})); } catch {}
  }
}

// `files` answers some paths with texts of its own (a settings file); `hold`
// answers some only once their promise is settled (a slow network).
export async function serve(root, {files = {}, hold = {}} = {}) {
  const zipped = new Map();
  await compressAll(root, zipped);
  const server = createServer(async (req, res) => {
    let path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (path in hold) await hold[path];
    if (path in files) {
      res.writeHead(200, {'Content-Type': types[extname(path)] || 'text/plain', 'Cache-Control': 'no-cache'}).end(files[path]);
      return;
    }
    if (path.endsWith('/')) path += 'index.html';
    const file = normalize(join(root, path));
    if (!file.startsWith(normalize(root))) { res.writeHead(403).end(); return; }
    let body;
    try { body = await readFile(file); } catch { res.writeHead(404).end('not found'); return; }
    const headers = {'Content-Type': types[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache'};
    if (/\bgzip\b/.test(req.headers['accept-encoding'] || '') && extname(file) !== '.png') {
      if (!zipped.has(file)) zipped.set(file, gzipSync(body, {level: 9}));
      body = zipped.get(file);
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers).end(body);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((r) => { server.closeAllConnections(); server.close(r); }),
  })));
}
