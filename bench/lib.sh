# Shared by the match scripts; sourced, not run.

# The games of a manager's log (the argument) that were forfeited: lost on time, by an
# illegal move or by an engine that died or hung. The manager names the cause in each
# game's result line.
count_forfeits() {
  awk '/^Finished game/ && /on time|illegal|disconnect|stall|crash/ { ++n } END { print n + 0 }' "$1"
}
