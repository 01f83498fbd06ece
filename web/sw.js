// Keeps the page's files so that, once loaded, it works offline: each is
// fetched from the network when it can be (so that a new build is taken at
// once) and from this cache when it cannot.
'use strict';
const cache_name = 'pursuit-page';
const files = ['./', 'index.html', 'settings_data.js', 'settings.js', 'page.js', 'store.js', 'picture.js',
               'costs_plot.js', 'views.js', 'readouts.js', 'address.js', 'frame.js', 'controls.js',
               'run_state.js', 'runs.js', 'panel.js', 'sweep.js', 'compare.js', 'worker.js',
               'programs.js', 'pursuit.js', 'chauffeur.wasm', 'gridsweep.wasm', 'planesweep.wasm',
               'pursuit.wasm'];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(cache_name).then((c) => c.addAll(files)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (e) => e.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (e) => {
  if (e.request.method !== 'GET' || new URL(e.request.url).origin !== location.origin) return;
  e.respondWith(fetch(e.request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(cache_name).then((c) => c.put(e.request, copy));
    }
    return response;
  }).catch(() => caches.match(e.request, { ignoreSearch: true })));
});
