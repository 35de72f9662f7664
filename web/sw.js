// The page's service worker: keeps a copy of every file of the site, so the
// game plays offline after the first visit. The build puts two constants
// above this: `build_id`, which changes with the content of every file, and
// `site_files`, the files to keep.

const cache_prefix = "plumvelderquisbanoth-";
const cache_name = cache_prefix + build_id;

// Fetches and keeps every file at once, from the host and not from the
// browser's own cache, which may still hold an earlier build's files; the new
// copy takes over as soon as it is complete.
self.addEventListener("install", (event) => {
  const fresh = site_files.map((file) => new Request(file, { cache: "reload" }));
  event.waitUntil(caches.open(cache_name)
    .then((cache) => cache.addAll(fresh))
    .then(() => self.skipWaiting()));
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
