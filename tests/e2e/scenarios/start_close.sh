# Start and close as a person sees them: a window titled "Orvanel" of 800 x 600, not full screen,
# tied to the program's desktop entry where the session has such entries, shows the fountain
# below the centre of the view once S has stopped the camera; a close request through the
# session ends the program with status 0, nothing on stderr and no window left.
# shellcheck shell=bash

scenario_start_close() {
    local title entry m reason
    open_program
    read -r title entry <<<"$(window_identity)"
    note "title \"$title\", desktop entry $entry, geometry (width height x y) $(window_geometry)"
    [ "$title" = Orvanel ] || fail "the window is titled \"$title\", not \"Orvanel\""
    if reason=$(backend_supports desktop_entry); then
        [ "$entry" = org.orvanel.Orvanel ] ||
            fail "the session ties the window to the desktop entry \"$entry\", not org.orvanel.Orvanel"
    else
        note "no desktop entry to tie the window to: $reason"
    fi
    poll 30 "the window to be 800x600" has_geometry "800 600 * *"
    is_fullscreen 0 || fail "the window starts in full screen"
    window_checks

    # The camera stands 5 above the fountain and behind it, looking along -z (where S stopped it,
    # or drifted back from there when the start was slow).
    m=$(frame_fountain)
    note "picture: $m"
    check_start_picture "$m"
    close_program
}
