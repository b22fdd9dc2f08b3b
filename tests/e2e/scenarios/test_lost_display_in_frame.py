# The compositor killed at chosen points inside the frame: the killer (CompositorKiller.cpp,
# preloaded) kills a fresh session's compositor at each point in turn, just before GLFW's own
# call there: "window" (start-up, once the window exists), "events:N" (the Nth event round),
# "swap:N" (the Nth buffer swap), "write:N" (the Nth event round's flush). Each must end as the
# backend's lost_display_ending says, and the killer's log must show the kill happened there.
import os

from tests.e2e import harness


def test_lost_display_in_frame(backend, arguments):
    killer, *points = arguments
    if not points:
        harness.fail("lost_display_in_frame needs a killer and points")
    if not os.path.isfile(killer):
        harness.fail("no killer module %s" % killer)
    # In the sanitizer run LD_PRELOAD already holds the GL driver; the killer joins it.
    preload = " ".join(p for p in (os.environ.get("LD_PRELOAD"), killer) if p)
    log = backend.path("kill.log")
    for point in points:
        backend.stop()
        backend.start()
        open(log, "w").close()
        backend.program_start({"LD_PRELOAD": preload, "ORVANEL_KILL_AT": point,
                               "ORVANEL_KILL_PID": str(backend.session_pid()),
                               "ORVANEL_KILL_LOG": log})
        backend.lost_display_ending()
        with open(log) as f:
            said = f.read()
        if ("killed at %s" % point) not in said.splitlines():
            harness.fail("%s: the compositor was not killed there: %s" % (point, said))
