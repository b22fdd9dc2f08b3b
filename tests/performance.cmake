# Performance properties that are checked on every test run. Included by tests/CMakeLists.txt;
# the timing measurements themselves live in bench/ and run only from scripts/perf.sh.

# No heap allocation in the steady frame loop of the real scene.
orvanel_gl_test(FrameAllocationGLTest)
