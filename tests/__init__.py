# The tests' Python, one package from the checkout: tests.e2e (the end-to-end harness, its
# backends and scenarios, the matrix) and tests.web (the browser drivers and the site's tests).
# Its modules import each other by these names; run them from the checkout, as
# `python3 -m tests.e2e.run ...`, as ctest does.
