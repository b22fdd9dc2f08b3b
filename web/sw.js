// The site's service worker: it keeps the site's files in a cache on the first visit and serves
// them when the network is gone. It asks the network first (revalidating what the browser's own
// cache holds), so a visitor online always gets the newest build; web/finish_site.py names the
// cache after the build's files, and a new build's worker replaces the cache and drops the old.
'use strict';

const CACHE = 'orvanel-' + '@BUILD@';
const FILES = ['@FILES@'];

self.addEventListener('install', function (event) {
    event.waitUntil(caches.open(CACHE).then(function (cache) {
        return cache.addAll(FILES.map(function (file) {
            return new Request(file, {cache: 'reload'});
        }));
    }).then(function () {
        return self.skipWaiting();
    }));
});

self.addEventListener('activate', function (event) {
    event.waitUntil(caches.keys().then(function (names) {
        return Promise.all(names.filter(function (name) {
            return name.startsWith('orvanel-') && name !== CACHE;
        }).map(function (name) {
            return caches.delete(name);
        }));
    }).then(function () {
        return self.clients.claim();
    }));
});

// The site's own files only; a request the cache does not hold either fails as the network did.
self.addEventListener('fetch', function (event) {
    const request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin)
        return;
    event.respondWith(fetch(request, {cache: 'no-cache'}).catch(function (error) {
        return caches.open(CACHE).then(function (cache) {
            return cache.match(request, {ignoreSearch: true});
        }).then(function (found) {
            if (found)
                return found;
            throw error;
        });
    }));
});
