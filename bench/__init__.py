# The benchmarks' Python: bench.web, the browser build's measurements, on the browser tests'
# drivers (tests.web). Run from the checkout, as `python3 -m bench.web.measure ...`.
