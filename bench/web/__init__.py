# The browser build's measurements for docs/performance.md (measure.py, trace.py, first_visit.py).
