// The site's service worker, made for bad networks: a visit gets the site's files from this
// build's cache at once, never waiting on a network that may hang (a captive portal, a train
// between stations) or answer slowly. The browser looks for a newer worker in the background on
// every visit; web/finish_site.py names the cache after the build's files, so a new build's
// worker is new to the browser. That worker fills its own cache meanwhile, takes over once the
// page that runs has all of its own files and says so (web/page.js), and drops the old cache:
// the visit after it gets the new build.
'use strict';

const CACHE = 'orvanel-' + '@BUILD@';
// The build's files, each with the start of its SHA-256 in hex; the page's address ("./") is
// index.html's, and the page is kept under both names.
const FILES = {'@FILES@': ''};
const PAGE = './';
const PAGE_FILE = 'index.html';

function hex(bytes) {
    return Array.from(new Uint8Array(bytes), function (b) {
        return b.toString(16).padStart(2, '0');
    }).join('');
}

// A first visit downloads each file once: the page has just fetched them, and the browser's HTTP
// cache gives them back. Only a copy that is this build's, by its hash, is taken from there (the
// HTTP cache may hold an older build's); any other comes from the network, as it is there now.
function fetchOnce(name) {
    return fetch(name, {cache: 'force-cache'}).then(function (cached) {
        return cached.clone().arrayBuffer().then(function (body) {
            return crypto.subtle.digest('SHA-256', body);
        }).then(function (digest) {
            const ours = cached.ok && hex(digest).startsWith(FILES[name]);
            return ours ? cached : fetch(name, {cache: 'reload'});
        });
    }).then(function (response) {
        if (!response.ok)
            throw new Error(name + ': HTTP ' + response.status);
        return response;
    });
}

self.addEventListener('install', function (event) {
    event.waitUntil(caches.open(CACHE).then(function (cache) {
        return Promise.all(Object.keys(FILES).map(function (name) {
            return fetchOnce(name).then(function (response) {
                if (name !== PAGE)
                    return cache.put(name, response);
                return Promise.all([cache.put(PAGE_FILE, response.clone()),
                                    cache.put(PAGE, response)]);
            });
        }));
    }));
});

// The page asks once it has what it needs: a worker that took over sooner could hand an older
// page a newer build's program.
self.addEventListener('message', function (event) {
    if (event.data === 'take over')
        self.skipWaiting();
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

// The site's own files from the cache; a request the cache does not hold goes to the network.
self.addEventListener('fetch', function (event) {
    const request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin)
        return;
    event.respondWith(caches.open(CACHE).then(function (cache) {
        return cache.match(request, {ignoreSearch: true});
    }).then(function (found) {
        return found || fetch(request);
    }));
});
