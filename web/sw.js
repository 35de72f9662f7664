// The page's service worker: keeps a copy of every file of the site, so the
// game plays offline after the first visit. The build puts two constants
// above this: `build_id`, which changes with the content of every file, and
// `site_files`, the files to keep with the SHA-256 of each.

const cache_prefix = "plumvelderquisbanoth-";
const cache_name = cache_prefix + build_id;

// The SHA-256 of a response's body, in hex.
async function sha256_of(response) {
  const digest = await crypto.subtle.digest("SHA-256", await response.clone().arrayBuffer());
  return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, "0")).join("");
}

// One file of this build: the copy the browser holds already if it is this
// build's (the page has just fetched most of them), else a fresh one from the
// host, never an earlier build's from the browser's cache. A fresh copy that
// is not this build's either (a host still publishing, a proxy's stale copy)
// fails the install, so that nothing mixed is kept and the next visit tries again.
async function this_builds(file, sha256) {
  try {
    const held = await fetch(file, { cache: "force-cache" });
    if (held.ok && (await sha256_of(held)) === sha256) return held;
  } catch {
    // Nothing held, or not readable: fetch it.
  }
  const fresh = await fetch(file, { cache: "reload" });
  if (!fresh.ok) throw new Error(`${file}: ${fresh.status}`);
  const fresh_sha256 = await sha256_of(fresh);
  if (fresh_sha256 !== sha256) throw new Error(`${file}: SHA-256 ${fresh_sha256}, not this build's ${sha256}`);
  return fresh;
}

// Keeps every file, and takes over as soon as the copy is complete.
self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(cache_name);
    await Promise.all(Object.entries(site_files).map(async ([file, sha256]) => {
      await cache.put(file, await this_builds(file, sha256));
    }));
    await self.skipWaiting();
  })());
});

// Drops the copies of earlier builds of this game (never another site's caches).
self.addEventListener("activate", (event) => {
  const earlier = (name) => name.startsWith(cache_prefix) && name !== cache_name;
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter(earlier).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// Answers from the kept copy, and from the network only for what it lacks.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.open(cache_name)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((kept) => kept ?? fetch(event.request)));
});
