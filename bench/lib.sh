# Shared by the match scripts; sourced, not run.

# The path as an absolute one: the manager runs the engines from a folder of its own.
absolute() { case "$1" in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }

# The games of a manager's log (the argument) that were forfeited: lost on time, by an
# illegal move or by an engine that died or hung. The manager names the cause in each
# game's result line.
count_forfeits() {
  awk '/^Finished game/ && /on time|illegal|disconnect|stall|crash/ { ++n } END { print n + 0 }' "$1"
}

# The forfeits of one engine, named by the manager's name= (the first argument), in a
# manager's log (the second): a result line reads "(white vs black): ... {White loses on
# time ...}", so the colour named first in the braces says whose game it was to lose.
count_forfeits_of() {
  awk -v who="$1" '/^Finished game/ && /on time|illegal|disconnect|stall|crash/ {
    match($0, /\(.* vs [^)]*\)/); split(substr($0, RSTART + 1, RLENGTH - 2), side, " vs ")
    cause = substr($0, index($0, "{") + 1)
    if ((cause ~ /^White/ && side[1] == who) || (cause ~ /^Black/ && side[2] == who)) ++n
  } END { print n + 0 }' "$2"
}
