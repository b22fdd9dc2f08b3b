# The window event handlers in-process (ApplicationGLTest) and the real executable driven under
# its own Xvfb and window manager as a person would use it. Included by tests/CMakeLists.txt.
orvanel_gl_test(ApplicationGLTest)
set_tests_properties(ApplicationGLTest PROPERTIES TIMEOUT 120)
