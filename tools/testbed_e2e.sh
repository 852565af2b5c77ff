#!/usr/bin/env bash
# Drives the real testbed as a user would, under its own Xvfb: finds the window by its title, presses keys,
# drags with each mouse button, turns the wheel, walks the whole catalog, picks a scene in the panel's list box,
# takes screenshots and checks that the scene and the panel are drawn, that the program stays up throughout,
# and that Escape and the "Quit" button both end it with status 0.
# Usage: tools/testbed_e2e.sh [path/to/testbed [work-dir]]
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
testbed="${1:-$root/build/testbed/testbed}"
work="${2:-$(mktemp -d)}"
mkdir -p "$work"
rm -f "$work"/*.png

title="Qorvath Version 2.3.0"
failures=0
xvfb_pid=""
app_pid=""

for tool in Xvfb xdpyinfo xdotool import convert compare; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "e2e: $tool is missing (install xvfb, x11-utils, xdotool and imagemagick: tools/setup.sh)"
        exit 1
    fi
done

cleanup() {
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
        kill "$app_pid" 2>/dev/null
        wait "$app_pid" 2>/dev/null
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

pass() {
    echo "ok: $*"
}

# Without a display the program says so in one line and how to run it under Xvfb, and fails.
no_display="$(env -u DISPLAY "$testbed" 2>&1)"
no_display_status=$?
if [ "$no_display_status" -eq 1 ] && [ "$(printf '%s\n' "$no_display" | wc -l)" -eq 1 ] &&
    printf '%s' "$no_display" | grep -q "xvfb-run"; then
    pass "without a display: $no_display"
else
    fail "without a display the testbed said \"$no_display\" with status $no_display_status"
fi

# Our own X server on a display nobody else holds, used only once it answers.
display=""
base=$(( ($$ % 400) + 200 ))
for offset in $(seq 0 40); do
    n=$((base + offset))
    if [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; then
        continue
    fi
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 50); do
        # It must be our server that answers: one started at the same moment elsewhere makes ours quit, and the
        # display's lock file names the process that holds it.
        if xdpyinfo -display ":$n" >/dev/null 2>&1; then
            sleep 0.2
            if kill -0 "$xvfb_pid" 2>/dev/null &&
                [ "$(tr -d ' \n' <"/tmp/.X${n}-lock" 2>/dev/null)" = "$xvfb_pid" ]; then
                display=":$n"
            fi
            break
        fi
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$display" ] && break
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
done
if [ -z "$display" ]; then
    echo "e2e: could not start Xvfb"
    cat "$work/xvfb.log"
    exit 1
fi
export DISPLAY="$display"
echo "e2e: display $DISPLAY"

window=""

start_testbed() {
    "$testbed" >"$work/testbed-$1.log" 2>&1 &
    app_pid=$!
    window=""
    for _ in $(seq 1 100); do
        window="$(xdotool search --name "^${title}\$" 2>/dev/null | head -n1)"
        [ -n "$window" ] && break
        sleep 0.1
    done
    if [ -z "$window" ]; then
        fail "no window titled \"$title\" appeared"
        cat "$work/testbed-$1.log"
        return 1
    fi
    # A few frames so that the first scene and the panel are on screen (slow under sanitizers on a busy machine).
    sleep 2
    pass "window \"$title\" found ($window)"
}

alive() {
    if kill -0 "$app_pid" 2>/dev/null; then
        pass "still running after $1"
    else
        wait "$app_pid"
        fail "the testbed ended during $1 with status $?"
        app_pid=""
        cat "$work/testbed-main.log"
        exit 1
    fi
}

shot() {
    sleep 0.3
    import -window "$window" "$work/$1.png"
}

# Mean brightness (0 to 1) of a region of a screenshot: width x height + left + top.
brightness() {
    convert "$work/$1.png" -crop "$2" +repage -colorspace Gray -format "%[fx:mean]" info:
}

drawn() {
    local value
    value="$(brightness "$1" "$2")"
    if awk -v v="$value" 'BEGIN { exit !(v > 0.002) }'; then
        pass "$3 is drawn in $1 (mean $value)"
    else
        fail "$3 is empty in $1 (mean $value)"
    fi
}

# Pixels that differ between the same region of two screenshots.
changed() {
    convert "$work/$1.png" -crop "$3" +repage "$work/a.png"
    convert "$work/$2.png" -crop "$3" +repage "$work/b.png"
    compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 | awk '{ print int($1) }'
}

# Whether the scene stands still: two shots in a row, NAME and NAME-later, show the same scene. A loaded machine
# can hand the grab a frame being redrawn, so a few pairs are tried before the scene counts as moving.
still_scene() {
    local try
    for try in 1 2 3 4 5 6; do
        shot "$1"
        shot "$1-later"
        if [ "$(changed "$1" "$1-later" "$scene_area")" -eq 0 ]; then
            return 0
        fi
    done
    return 1
}

at() { xdotool mousemove --window "$window" "$1" "$2"; }

drag() {
    local button="$1" x0="$2" y0="$3" x1="$4" y1="$5" i
    at "$x0" "$y0"
    sleep 0.1
    xdotool mousedown "$button"
    for i in 1 2 3 4 5 6 7 8; do
        at $((x0 + (x1 - x0) * i / 8)) $((y0 + (y1 - y0) * i / 8))
        sleep 0.05
    done
    sleep 0.2
    xdotool mouseup "$button"
    sleep 0.1
}

ends_with_zero() {
    local status=0 i
    for i in $(seq 1 100); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$app_pid" 2>/dev/null; then
        fail "$1 did not end the testbed"
        return
    fi
    wait "$app_pid"
    status=$?
    app_pid=""
    if [ "$status" -eq 0 ]; then
        pass "$1 ends the testbed with status 0"
    else
        fail "$1 ended the testbed with status $status"
        cat "$work"/testbed-*.log
    fi
}

# Window layout: 640 x 480, the panel on the right 200 pixels, the scene in the rest.
scene_area="440x480+0+0"
panel_area="200x480+440+0"
title_area="200x18+0+0"
first_line_area="300x14+0+19"

start_testbed main || exit 1
shot start
drawn start "$scene_area" "the scene"
drawn start "$panel_area" "the panel"
[ "$(changed start start "$scene_area")" -eq 0 ] || fail "screenshot comparison is broken"

# Keys go to the window under the pointer (no window manager).
at 220 200
xdotool key space
sleep 0.3
xdotool key space
alive "two bombs (space)"

# Grab the hovercar's body (world (0, ~5) is near pixel (220, 380)) and throw it about.
drag 1 220 381 300 250
alive "a left drag on a body"

xdotool keydown shift
drag 1 120 150 90 200
xdotool keyup shift
alive "a shift drag (aimed bomb)"

shot before-pan
drag 3 200 200 280 260
shot after-pan
alive "right-button panning"
if [ "$(changed before-pan after-pan "$scene_area")" -gt 0 ]; then
    pass "panning moves the view"
else
    fail "panning changed nothing on screen"
fi

at 220 240
for _ in 1 2 3; do xdotool click 4; sleep 0.05; done
for _ in 1 2 3 4 5 6; do xdotool click 5; sleep 0.05; done
alive "the mouse wheel"
shot zoomed
drawn zoomed "$scene_area" "the zoomed scene"

xdotool key Home
xdotool key p
# Bodies may have moved behind the title since the start, so the paused frames are compared with each other: while
# paused, nothing moves and the title stays. The key reaches the window some frames after it is sent, so the pause
# is waited for (with a bound) rather than taken from the first two shots.
if still_scene paused; then
    pass "the title and the scene stay while paused"
else
    fail "the picture changed while paused"
fi
drawn paused "$title_area" "the title"

# By now the scene may have come to rest, and then a step shows nothing. A bomb launched while paused hangs where it
# starts until a step moves it (2.5 m a step), so the single steps below always change the picture.
xdotool key space
for _ in $(seq 1 100); do
    shot bomb-wait
    [ "$(changed paused bomb-wait "$scene_area")" -gt 0 ] && break
done
if still_scene paused; then
    pass "a bomb launched while paused waits for a step"
else
    fail "the picture changed while paused after a bomb"
fi

# n takes one step and stays paused: the picture changes once, then stands still again.
# The key reaches the window some frames after it is sent: the step is waited for (with a bound) before the picture
# must stand still again.
xdotool key n
for _ in $(seq 1 100); do
    shot single-step-wait
    [ "$(changed paused single-step-wait "$scene_area")" -gt 0 ] && break
done
if still_scene single-step && [ "$(changed paused single-step "$scene_area")" -gt 0 ]; then
    pass "n takes a single step and stays paused"
else
    fail "n did not take one step and stay paused"
fi

# u steps back: three single steps, then three steps back, show each frame shown before, the last one being the
# frame before the steps. Each key is waited for (with a bound) until the picture changes.
key_and_wait() {
    xdotool key "$1"
    for _ in $(seq 1 100); do
        shot "$2"
        [ "$(changed "$3" "$2" "$scene_area")" -gt 0 ] && return 0
    done
    return 1
}
rewind_ok=1
key_and_wait n ahead-1 single-step || rewind_ok=0
key_and_wait n ahead-2 ahead-1 || rewind_ok=0
key_and_wait n ahead-3 ahead-2 || rewind_ok=0
key_and_wait u back-1 ahead-3 || rewind_ok=0
still_scene back-1 || rewind_ok=0
[ "$(changed ahead-2 back-1 "$scene_area")" -eq 0 ] || rewind_ok=0
key_and_wait u back-2 back-1 || rewind_ok=0
key_and_wait u back-3 back-2 || rewind_ok=0
still_scene back-3 || rewind_ok=0
[ "$(changed single-step back-3 "$scene_area")" -eq 0 ] || rewind_ok=0
if [ "$rewind_ok" -eq 1 ]; then
    pass "u steps back frame by frame to the frames shown before"
else
    fail "u did not show the frames shown before the steps"
fi
xdotool key p
alive "pause, single step and resume (p, n)"
# The first overlay line becomes the pause notice.
if [ "$(changed start paused "$first_line_area")" -gt 0 ]; then
    pass "pausing shows its notice"
else
    fail "pausing changed nothing in the overlay"
fi

# The whole catalog, forward with ']' and back with '[', one scene at a time. The title is the only text in the
# title colour (0.9, 0.6, 0.6) above the first overlay line, so each scene's title is reduced to a mask of those
# pixels: every scene must show a title, no two scenes the same one, ']' from the last scene must come back to the
# first one's, and '[' must show every scene's title again in reverse, starting with the last scene's.
scene_count=50
title_mask() {
    import -window "$window" -crop "$title_area" +repage "$work/title.png"
    convert "$work/title.png" -fuzz 8% -fill black +opaque "rgb(230,153,153)" -fill white +opaque black \
        "$work/title-mask.png"
}
title_pixels() { convert "$work/title-mask.png" -format "%[fx:int(mean*w*h+0.5)]" info:; }
title_hash() { convert "$work/title-mask.png" -depth 8 gray:- | md5sum | cut -d' ' -f1; }
# Presses the key and waits (up to 10 s: slow under sanitizers) until the title differs from the one shown before.
visit() {
    local before
    before="$(title_hash)"
    xdotool key "$1"
    for _ in $(seq 1 100); do
        sleep 0.1
        if ! kill -0 "$app_pid" 2>/dev/null; then
            alive "'$1' to scene $2"
        fi
        title_mask
        [ "$(title_hash)" != "$before" ] && break
    done
}

declare -a forward_titles
title_mask
forward_titles[0]="$(title_hash)"
for i in $(seq 1 $((scene_count - 1))); do
    visit bracketright "$i"
    [ "$(title_pixels)" -gt 20 ] || fail "scene $i shows no title"
    forward_titles[$i]="$(title_hash)"
done
visit bracketright 0
alive "']' through the catalog"
if [ "$(title_hash)" = "${forward_titles[0]}" ]; then
    pass "']' from the last scene comes back to the first"
else
    fail "']' from the last scene does not show the first scene's title"
fi
distinct="$(printf '%s\n' "${forward_titles[@]}" | sort -u | wc -l)"
if [ "$distinct" -eq "$scene_count" ]; then
    pass "all $scene_count scenes show titles of their own"
else
    fail "only $distinct distinct titles among $scene_count scenes"
fi

mismatches=""
for i in $(seq $((scene_count - 1)) -1 0); do
    visit bracketleft "$i"
    [ "$(title_hash)" = "${forward_titles[$i]}" ] || mismatches="$mismatches $i"
done
alive "'[' through the catalog"
if [ -z "$mismatches" ]; then
    pass "'[' from the first scene reaches the last, and every scene shows the same title both ways"
else
    fail "'[' showed other titles than ']' at scene(s)$mismatches"
fi
shot cycled
drawn cycled "$scene_area" "the scene after cycling"

# Back to the first scene, then pick the second in the panel's list box.
xdotool key r
sleep 0.5
shot first-again
at 540 29
xdotool click 1
sleep 1
shot list-open
drawn list-open "190x100+445+36" "the open list"
at 540 62
xdotool click 1
sleep 1
shot list-picked
alive "a click in the panel's list box"
if [ "$(changed first-again list-picked "$title_area")" -gt 0 ]; then
    pass "choosing in the list box switches the scene"
else
    fail "choosing in the list box did not change the scene"
fi

# The panel's keyboard focus, its key queue and its opacity. Self-contained: it needs only the running testbed,
# its world running and no field of the panel being edited; it leaves the world running and the drop-down closed.
panel_focus_checks() {
    local vel_field="60x14+446+42" hz_field="60x14+446+79" under_list="14x48+584+42" list_edge="1x48+599+42"
    local paused_notice=0

    at 220 200
    shot focus-ref
    # A click in the scene ends editing in the panel: the first key after it reaches the scene.
    at 470 48
    xdotool click 1
    shot focus-editing
    if [ "$(changed focus-ref focus-editing "$vel_field")" -gt 0 ]; then
        pass "a click on \"Vel Iters\" starts editing it"
    else
        fail "a click on \"Vel Iters\" showed no editing"
    fi
    at 220 200
    xdotool click 1
    xdotool key --delay 0 p
    # Queued input is given out a frame at a time: leave room for slow frames under sanitizers.
    sleep 0.5
    alive "a click in the scene while editing, then p"
    if still_scene focus-paused && [ "$(changed focus-ref focus-paused "$first_line_area")" -gt 0 ]; then
        pass "p right after a click in the scene pauses the world"
        paused_notice=1
    else
        fail "p after a click in the scene did not pause the world"
    fi
    if [ "$(changed focus-ref focus-paused "$vel_field")" -eq 0 ]; then
        pass "the click in the scene ends editing \"Vel Iters\""
    else
        fail "\"Vel Iters\" is still being edited after a click in the scene"
    fi
    xdotool key --delay 0 p

    # A value typed with instant key events, Enter included, is taken, and the key after it reaches the scene.
    at 470 86
    xdotool click 1
    sleep 0.3
    xdotool type --delay 0 1000
    xdotool key --delay 0 Return p
    sleep 0.7
    alive "typing into \"Hertz\" with instant key events"
    if [ "$paused_notice" -eq 1 ] && still_scene hz-fast &&
        [ "$(changed focus-paused hz-fast "$first_line_area")" -eq 0 ]; then
        pass "p right after a quick Enter reaches the scene"
    else
        fail "p right after a quick Enter did not pause the world"
    fi
    # The same value entered slowly, with Enter held for 100 ms, must look the same: the clamped value, not editing.
    at 470 86
    xdotool click 1
    sleep 0.3
    xdotool type --delay 100 200
    xdotool keydown Return
    sleep 0.1
    xdotool keyup Return
    shot hz-slow
    if [ "$(changed focus-ref hz-fast "$hz_field")" -gt 0 ] && [ "$(changed hz-fast hz-slow "$hz_field")" -eq 0 ]; then
        pass "\"1000\" typed with instant keys is taken in \"Hertz\" (shown as the limit, 200.0)"
    else
        fail "\"1000\" typed with instant keys was not taken in \"Hertz\""
    fi
    xdotool key --delay 0 p

    # The open drop-down hides the labels beneath it entirely: right of the longest title, each row of it must look
    # the same over "Vel Iters", "Pos Iters" and "Hertz" as it does just past their ends, where nothing is beneath.
    shot list-closed
    at 540 29
    xdotool click 1
    shot list-open-over-labels
    at 540 29
    xdotool click 1
    convert "$work/list-open-over-labels.png" -crop "$list_edge" +repage -scale "${under_list%%+*}!" "$work/a.png"
    convert "$work/list-open-over-labels.png" -crop "$under_list" +repage "$work/b.png"
    if [ "$(convert "$work/list-closed.png" -crop "$under_list" +repage -format "%k" info:)" -gt 1 ] &&
        [ "$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 | awk '{ print int($1) }')" -eq 0 ]; then
        pass "the open drop-down is opaque over the labels"
    else
        fail "labels show through the open drop-down"
    fi
    alive "the focus, key and drop-down checks"
}
panel_focus_checks

# The "Quit" button at the bottom of the panel.
at 538 436
xdotool click 1
ends_with_zero "the Quit button"

start_testbed escape || exit 1
at 220 200

# Sticky projectiles (the next scene) starts with its launcher left of the view: paused, 'v' frames the whole scene,
# which shows lit pixels in the leftmost columns where the default view has none, and Home brings that view back.
left_strip="40x480+0+0"
xdotool key bracketright
sleep 1
xdotool key p
if still_scene fit-before; then
    xdotool key v
    still_scene fit-after
    xdotool key Home
    still_scene fit-home
    if [ "$(changed fit-before fit-after "$scene_area")" -gt 0 ] &&
        awk -v a="$(brightness fit-after "$left_strip")" -v b="$(brightness fit-before "$left_strip")" \
            'BEGIN { exit !(a > b) }' &&
        [ "$(changed fit-before fit-home "$scene_area")" -eq 0 ]; then
        pass "v frames the whole scene (the launcher of Sticky projectiles) and Home restores the view"
    else
        fail "v did not frame the scene, or Home did not restore the view"
    fi
else
    fail "the scene did not pause before the fit check"
fi

# The Help header below the buttons opens (scrolling into view) and lists the controls and the scene's keys.
shot help-closed
at 540 472
xdotool click 1
sleep 0.5
shot help-open
if [ "$(changed help-closed help-open "$panel_area")" -gt 2000 ]; then
    pass "the Help section opens in the panel"
else
    fail "clicking Help changed little in the panel"
fi
alive "fit and help"

xdotool key Escape
ends_with_zero "Escape"

echo "e2e: screenshots in $work"
if [ "$failures" -ne 0 ]; then
    echo "e2e: $failures check(s) failed"
    exit 1
fi
echo "e2e: all checks passed"
