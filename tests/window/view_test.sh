#!/usr/bin/env bash
# panelhost view in a real window: a Win32 window under Wine on the X server
# that xvfb-run started for this test alone, clicked with xdotool and
# captured with ImageMagick's import.
#   view_test.sh PANELHOST_EXE PANEL_FILE WORK_DIR
# Checks: started as a user starts it, through cmake/wine-run.sh right after
# a command run without a display, the window is on this display (the X
# server says so), and without a display view refuses; the window shows
# what render --panel draws; a click on the
# altimeter's knob changes the pressure shown; a click on the VSI opens
# window 1007 and a second one closes it; a key banks the aircraft; what was
# done, recorded, is replayed by fly to the same tokens; a panel of two
# modules opens (watched, a broken build of one is told and refused while
# the window stays open), and a fault in one of them stops it while the
# other goes on.
set -euo pipefail

exe=$1 panel_file=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
# A prefix of the test's own, so that its Wine server and desktop are on
# this test's display and no other test's.
export WINEPREFIX=$(cd "$(dirname "$exe")/.." && pwd)/wineprefix-view WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
mkdir -p "$WINEPREFIX"
[ -f "$WINEPREFIX/system.reg" ] || timeout 240 wineboot -i >/dev/null 2>&1 || true
# No window manager runs on this display: Wine would wait two seconds for
# one each time a window it hands to a manager closes. It keeps them all.
grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null ||
  timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
# The server those set-up steps started is the test's own, not one a user's
# earlier command left: it ends here, so that the runs below meet only the
# servers of the commands they run (a new prefix's would otherwise stay up,
# its desktop kept for this display, and the first view would wait on it).
timeout 60 wineserver -k >/dev/null 2>&1 || true
# Everything runs as a user runs it, through the project's wrapper, in this prefix.
run=$(cd "$(dirname "$0")/../.." && pwd)/cmake/wine-run.sh
export VELDAN_WINEPREFIX=$WINEPREFIX
view_pid=
finish() {
  [ -n "$view_pid" ] && kill "$view_pid" 2>/dev/null || true
  timeout 20 wineserver -k 2>/dev/null || true
}
trap finish EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- view's output:" >&2
  cat "$work/view.out" "$work/view.err" >&2 || true
  exit 1
}
# Waits (at most $2 seconds) until the view has printed a line matching $1.
wait_for() {
  for _ in $(seq 1 $(($2 * 10))); do
    grep -q "$1" "$work/view.out" 2>/dev/null && return 0
    if [ -n "$view_pid" ] && ! kill -0 "$view_pid" 2>/dev/null; then
      local status=0
      wait "$view_pid" || status=$?
      view_pid=
      fail "the view ended with status $status before saying \"$1\""
    fi
    sleep 0.1
  done
  fail "the view did not say \"$1\" within $2 s"
}
# Runs the command after $1 until it succeeds, for at most $1 seconds.
eventually() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}
# How many pixels of two pictures differ by more than 2% (ImageMagick's AE).
differ() { compare -metric AE -fuzz 2% "$1" "$2" null: 2>&1 | sed 's/ .*//' || true; }
crop() { convert "$1" -crop "$3x$4+$5+$6" +repage "$2"; }
shot() { timeout 30 import -window root "$1"; }
# A screenshot into $1 and its part W H X Y ($4 to $7) into $2: true where
# that differs from the picture $3 in at most $8 pixels (with "more", in
# more than $9).
shows() {
  shot "$1" && crop "$1" "$2" "$4" "$5" "$6" "$7" || return 1
  local n
  n=$(differ "$2" "$3")
  if [ "${9:-}" = more ]; then [ "$n" -gt "$8" ]; else [ "$n" -le "$8" ]; fi
}
# How many lines the view has printed that match $1; at least $2 of them.
said() { grep -c "$1" "$work/view.out" 2>/dev/null || true; }
said_at_least() { [ "$(said "$1")" -ge "$2" ]; }
render() { timeout 120 "$run" "$exe" render --panel "$panel_file" "$@" >/dev/null; }

# Without a display, view refuses and says why. The server these commands
# start lives 3 s after the last of them, not 10: the view started moments
# later meets it, and waits that long.
status=0
timeout 120 env -u DISPLAY VELDAN_WINE_LINGER=3 "$run" "$exe" view --panel "$panel_file" --quit-after 1 >"$work/view.out" 2>"$work/view.err" ||
  status=$?
[ "$status" -eq 1 ] || fail "without a display, view exited with status $status, not 1"
grep -q 'cannot open a window: no display' "$work/view.err" || fail "without a display, view did not say why it opened no window"
grep -q 'window .* open, its panel' "$work/view.out" && fail "without a display, view said a window is open"

# A command without a display leaves the Wine server running for none; view,
# started moments later, still shows its window on this display.
timeout 120 env -u DISPLAY VELDAN_WINE_LINGER=3 "$run" "$exe" render --panel "$panel_file" "$work/no_display.png" >/dev/null ||
  fail "render without a display failed"
timeout 600 "$run" "$exe" view --panel "$panel_file" --paused --record "$work/recorded.toml" \
  >"$work/view.out" 2>"$work/view.err" &
view_pid=$!
wait_for 'window MAIN_PANEL .* open' 180
grep -q 'waiting for the Wine server .* started for no display' "$work/view.err" ||
  fail "view did not meet the Wine server that the command without a display left"
read -r X Y W H < <(sed -n 's/.*MAIN_PANEL.*at (\([0-9]*\), \([0-9]*\)) on the screen, \([0-9]*\) x \([0-9]*\).*/\1 \2 \3 \4/p' "$work/view.out")
# The X server shows it, at least as large as the panel and its status line.
xid=$(timeout 10 xdotool search --name '^Main panel - panelhost view$' | head -1) || true
[ -n "$xid" ] || fail "view said the window is open, but the X server has no window \"Main panel - panelhost view\""
info=$(xwininfo -id "$xid")
grep -q 'Map State: IsViewable' <<<"$info" || fail "the main window is not shown: $info"
[ "$(sed -n 's/.*Width: //p' <<<"$info")" -ge "$W" ] && [ "$(sed -n 's/.*Height: //p' <<<"$info")" -ge "$((H + 40))" ] ||
  fail "the main window is smaller than its panel ($W x $H) and status line: $info"

# Paused after its first frame, the window shows (once it has drawn it) the
# panel as render draws it after one frame with the altimeter at 29.92.
step=0.055555555555555552
render "$work/start.png" --var 76=29.92 --frames 1 --step $step
eventually 10 shows "$work/shot_start.png" "$work/window_start.png" "$work/start.png" "$W" "$H" "$X" "$Y" \
  $((W * H / 1000)) ||
  fail "the window differs from render --panel in $(differ "$work/window_start.png" "$work/start.png") of $((W * H)) pixels"

# The altimeter's knob (design (40, 280) of the 307-pixel gauge, drawn at
# its own size at (653, 150)) clicked five times, then one frame: the pressure
# scale shows 29.97.
# Each click is heard before the next is made.
knob='click "Altimetro" at (40, 280)'
for i in 1 2 3 4 5; do
  xdotool mousemove $((X + 653 + 40)) $((Y + 150 + 280)) click 1
  eventually 20 said_at_least "$knob" "$i" || break
done
[ "$(said "$knob")" -eq 5 ] || fail "the knob's clicks did not all reach the altimeter"
render "$work/after_29.92.png" --var 76=29.92 --frames 2 --step $step
render "$work/after_29.97.png" --var 76=29.97 --frames 2 --step $step
crop "$work/after_29.97.png" "$work/altimeter_29.97.png" 307 311 653 150
crop "$work/after_29.92.png" "$work/altimeter_29.92.png" 307 311 653 150
[ "$(differ "$work/altimeter_29.92.png" "$work/altimeter_29.97.png")" -gt 20 ] || fail "29.92 and 29.97 look alike"
xdotool key f
wait_for 'stepped to frame 2' 20
eventually 10 shows "$work/shot_knob.png" "$work/altimeter_shown.png" "$work/altimeter_29.97.png" 307 311 \
  $((X + 653)) $((Y + 150)) 20 ||
  fail "after the knob's clicks the altimeter differs from one at 29.97 in $(differ "$work/altimeter_shown.png" "$work/altimeter_29.97.png") pixels"
# The status line under the panel tells the step: its flight's time moved
# on from the first frame's.
crop "$work/shot_start.png" "$work/status_start.png" "$W" 20 "$X" "$((Y + H))"
crop "$work/shot_knob.png" "$work/status_knob.png" "$W" 20 "$X" "$((Y + H))"
[ "$(differ "$work/status_start.png" "$work/status_knob.png")" -gt 10 ] ||
  fail "the status line did not change when the view stepped a frame"

# The VSI (design (150, 100), drawn at (651, 465)) opens window 1007; a
# second click, below the pop-up, closes it.
xdotool mousemove $((X + 651 + 150)) $((Y + 465 + 100)) click 1
wait_for 'window 1007 .* open' 20
timeout 10 xdotool search --name '^Vertical speed$' >/dev/null || fail "no window \"Vertical speed\" on the screen"
# It shows what render --panel draws of it, and goes on showing it.
read -r PX PY PW PH < <(sed -n 's/.*window 1007 .*open, its panel at (\([0-9]*\), \([0-9]*\)) on the screen, \([0-9]*\) x \([0-9]*\).*/\1 \2 \3 \4/p' "$work/view.out")
render "$work/popup.png" --window 1007 --var 76=29.97 --frames 2 --step $step
eventually 10 shows "$work/shot_popup.png" "$work/popup_shown.png" "$work/popup.png" "$PW" "$PH" "$PX" "$PY" \
  $((PW * PH / 1000)) ||
  fail "window 1007 differs from render --panel --window 1007 in $(differ "$work/popup_shown.png" "$work/popup.png") of $((PW * PH)) pixels"
xdotool mousemove $((X + 651 + 150)) $((Y + 465 + 200)) click 1
wait_for 'window 1007 .* closed' 20
# Opened again, and closed with its close box (Alt+F4 on it, the pointer
# over a part of it no click answers): the host hears it, so that the next
# click on the VSI opens it once more.
xdotool mousemove $((X + 651 + 150)) $((Y + 465 + 200)) click 1
eventually 20 said_at_least 'window 1007 .* open' 2 || fail "a click on the VSI did not open window 1007 a second time"
read -r PX PY < <(sed -n 's/.*window 1007 .*at (\([0-9]*\), \([0-9]*\)) on the screen.*/\1 \2/p' "$work/view.out" | tail -1)
xdotool mousemove $((PX + 300)) $((PY + 560)) click 1
sleep 0.5
xdotool key alt+F4
wait_for 'window 1007 closed with its close box' 20
xdotool mousemove $((X + 651 + 150)) $((Y + 465 + 200)) click 1
eventually 20 said_at_least 'window 1007 .* open' 3 || true
[ "$(said 'window 1007 .* open')" -eq 3 ] || fail "after its close box, a click on the VSI did not open window 1007 again"
xdotool mousemove $((X + 651 + 150)) $((Y + 465 + 200)) click 1
eventually 20 said_at_least 'window 1007 .* closed' 3 || fail "a click on the VSI did not close window 1007 again"

# A window's ident typed and Enter opens it, and again closes it.
xdotool mousemove $((X + 300)) $((Y + 300))
xdotool type 1005
xdotool key Return
wait_for 'window 1005 opened from the keyboard' 20
wait_for 'window 1005 .* open, its panel' 20
xdotool mousemove $((X + 300)) $((Y + 300))
xdotool type 1005
xdotool key Return
wait_for 'window 1005 "Turn coordinator" closed' 20

# Three presses of Left bank the aircraft 9 degrees to the left; a frame
# later the attitude indicator (at (337, 150), 300 wide) shows it.
crop "$work/shot_knob.png" "$work/attitude_level.png" 300 309 $((X + 337)) $((Y + 150))
xdotool key Left Left Left f
wait_for 'stepped to frame 3' 20
grep -q 'set 80 = 9[[:space:]]*$' "$work/view.out" || fail "three presses of Left did not bank the aircraft 9 degrees"
eventually 10 shows "$work/shot_bank.png" "$work/attitude_banked.png" "$work/attitude_level.png" 300 309 \
  $((X + 337)) $((Y + 150)) 500 more || fail "the attitude indicator did not bank"

# T switches the temperature readout to Celsius, a setting of the world
# that the recording keeps.
xdotool key t
wait_for 'set temperature_unit = 1' 20

# A second of flight, then Esc: the recording is written and fly
# replays it to the same tokens.
xdotool key p
sleep 1
xdotool key Escape
ended() { ! kill -0 "$view_pid" 2>/dev/null; }
eventually 30 ended || true
kill -0 "$view_pid" 2>/dev/null && fail "the view did not close on Esc"
wait "$view_pid" || fail "the view exited with status $?"
view_pid=
grep -q 'set = 80' "$work/recorded.toml" || fail "the keys are not in the recording"
grep -qE "set = [\"']temperature_unit[\"']" "$work/recorded.toml" || fail "the temperature unit is not in the recording"
grep -qE "click = [\"']VSI[\"']" "$work/recorded.toml" || fail "the clicks are not in the recording"
timeout 300 "$run" "$exe" fly "$work/recorded.toml" --out "$work/fly" >"$work/fly.out" 2>&1 ||
  { cat "$work/fly.out" >&2; fail "fly did not replay the recording to the same tokens"; }
grep -q 'every expectation held' "$work/fly.out" || fail "fly's replay did not check the tokens"
# A panel of two modules, each found beside the file or beside
# panelhost.exe: it opens, each gauge drawn from its own module; and a
# panel where one module faults: the fault names that module, which stops,
# while the other's altimeter flies on to the scenario's expectation.
# Watched (--watch), its own module's file written over with a broken one
# while it runs: told, the window open all along, the last good one running on.
fixtures=$(dirname "$exe")/fixtures
mkdir -p "$work/watched"
cp "$fixtures/mixed_panel.cfg" "$fixtures/MYGAUGE.dll" "$work/watched/"
: >"$work/view.out"
timeout 300 "$run" "$exe" view --panel "$work/watched/mixed_panel.cfg" --watch --quit-after 3 \
  >"$work/view.out" 2>"$work/view.err" &
view_pid=$!
wait_for 'window MAIN_PANEL .* open' 120
cp "$fixtures/fixture_header.dll" "$work/watched/MYGAUGE.dll"
wait_for 'MYGAUGE.dll not reloaded: it fails the contract check header "Attitude": .*; the last good one runs on' 20
wait "$view_pid" || fail "view of a panel of two modules exited with status $?"
view_pid=
[ "$(said 'window MAIN_PANEL .* open')" -eq 1 ] || fail "the watched view opened its window anew"
status=0
timeout 300 "$run" "$exe" view --panel "$fixtures/faulting_panel.cfg" --scenario "$fixtures/faulting_flight.toml" \
  --quit-after 4 >"$work/view.out" 2>"$work/view.err" || status=$?
[ "$status" -eq 1 ] || fail "view of a panel whose module faults exited with status $status, not 1"
grep -q 'fault at .*: fixture_callback_crash: "Attitude" needle 101 at (4, 4): its value callback crashed' "$work/view.err" ||
  fail "the fault does not name its module"
grep -q 'fixture_callback_crash: the module faulted and is stopped' "$work/view.err" || fail "the faulted module was not stopped"
grep -q 'VELDAN_GAUGE' "$work/view.err" && fail "the module that did not fault is named in a fault"
grep -q 'INDICATED_ALTITUDE within 2900 to 3100 held' "$work/view.out" "$work/view.err" ||
  fail "the other module's altimeter did not fly on to the expectation"
echo "view: window, knob, pop-up, keys, recording and panels of two modules all as they should be"

# A panel larger than the screen is shown scaled to fit it, saying so, and
# a click lands where it is shown: the VSI's, at the scale, opens 1007.
sed 's/^size_mm=1290,1000/size_mm=2400,1400/' "$panel_file" >"$work/large.cfg"
cp "$(dirname "$panel_file")/main_panel.png" "$work/main_panel.png"  # its picture beside it, stretched to the larger window
grep -q '^size_mm=2400,1400' "$work/large.cfg" || fail "the large panel was not made"
# Emptied here, not only by the started view's redirection: that comes a
# moment later, and until then the last view's lines would answer wait_for.
: >"$work/view.out"; : >"$work/view.err"
timeout 600 "$run" "$exe" view --panel "$work/large.cfg" --module "$(dirname "$exe")/VELDAN_GAUGE.dll" \
  >"$work/view.out" 2>"$work/view.err" &
view_pid=$!
wait_for 'window MAIN_PANEL .* open' 120
scale=$(sed -n 's/.*larger than the .* shown at scale \([0-9.]*\),.*/\1/p' "$work/view.out")
[ -n "$scale" ] || fail "the large panel was not said to be shown scaled"
read -r X Y < <(sed -n 's/.*MAIN_PANEL.*open, its panel at (\([0-9]*\), \([0-9]*\)) on the screen.*/\1 \2/p' "$work/view.out")
xid=$(timeout 10 xdotool search --name '^Main panel - panelhost view$' | head -1) || true
[ -n "$xid" ] || fail "no large window on the screen"
info=$(xwininfo -id "$xid")
[ "$(sed -n 's/.*Width: //p' <<<"$info")" -le 1920 ] && [ "$(sed -n 's/.*Height: //p' <<<"$info")" -le 1200 ] ||
  fail "the large panel's window does not fit the screen: $info"
xdotool mousemove "$(awk -v x="$X" -v s="$scale" 'BEGIN { printf "%d", x + (652 + 150) * s }')" \
  "$(awk -v y="$Y" -v s="$scale" 'BEGIN { printf "%d", y + (462 + 100) * s }')" click 1
wait_for 'window 1007 .* open' 20
xdotool key Escape
eventually 30 ended || true
wait "$view_pid" || fail "the large panel's view exited with status $?"
view_pid=
echo "view: a panel larger than the screen is scaled to fit, and its clicks land where they are shown"

# A module whose needle faults below sea level, flown there by a scenario
# played live: the fault is told on the console and in the status line, the
# gauge freezes and the window stays open.
fixture=$(dirname "$exe")/fixtures/fixture_callback_crash.dll
cat >"$work/fixture.cfg" <<CFG
[Window00]
size_mm=400,300
ident=MAIN_PANEL
window_pos=0,0
gauge00=fixture_callback_crash!Attitude, 0, 0, 200
CFG
cat >"$work/below_sea_level.toml" <<TOML
[[step]]
at = 0.5
set = "ground"
value = -1500
[[step]]
set = "altitude"
value = -1000
TOML
: >"$work/view.out"; : >"$work/view.err"
timeout 600 "$run" "$exe" view --panel "$work/fixture.cfg" --module "$fixture" --scenario "$work/below_sea_level.toml" \
  >"$work/view.out" 2>"$work/view.err" &
view_pid=$!
wait_for 'window MAIN_PANEL .* open' 120
read -r X Y < <(sed -n 's/.*MAIN_PANEL.*at (\([0-9]*\), \([0-9]*\)) on the screen.*/\1 \2/p' "$work/view.out")
frozen() { grep -q 'is frozen' "$work/view.err"; }
eventually 20 frozen || true
grep -q 'view: fault at .*"Attitude"' "$work/view.err" || fail "the fault was not told on the console"
grep -q '"Attitude" is frozen' "$work/view.err" || fail "the gauge that faulted was not frozen"
sleep 1
kill -0 "$view_pid" 2>/dev/null || fail "the window did not stay open after the fault"
shot "$work/shot_fault.png"
xdotool mousemove $((X + 300)) $((Y + 200))  # keys go to the window under the pointer
sleep 0.5
xdotool key Escape
status=0
wait "$view_pid" || status=$?
view_pid=
[ "$status" -eq 1 ] || fail "the view exited with status $status after a fault, not 1"
echo "view: a fault in the module is told, the gauge frozen, the window kept open"
