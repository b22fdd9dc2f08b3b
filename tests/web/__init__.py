# The browser drivers (browser.py and one file per engine) and the site's tests (site_test.py).
