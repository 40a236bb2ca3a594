# Sourced by the benchmarks: the sheet they load, and how they time a load on a terminal.

# Writes to FILE a sheet of all 12 x 35 cells, each a plain number, so that each flashes
# exactly once when it is loaded.
writeFullSheet() {
  local row col
  for row in $(seq 1 35); do
    for col in A B C D E F G H I J K L; do
      echo "$col$row = $row"
    done
  done > "$1"
}

# Milliseconds of the load of FILE typed into the program in a 200 x 50 tmux pane (the lines
# typed ahead), by the back end's trace: from the typed line's result to the next prompt's
# request. The program and its sheets are in $dir; the tmux server is $socket. OPTIONS: more
# back end settings.
terminalLoad() {
  local file=$1 options=${2:-}
  rm -f "$dir/done" "$dir/trace"
  tmux -L "$socket" new-session -d -s bench -x 200 -y 50 \
    "cd '$dir' && unset DISPLAY; JDK_JAVA_OPTIONS='-Dpym.trace=trace $options' ./cellvane; \
     touch done; sleep 1"
  tmux -L "$socket" send-keys -t bench "load $file" Enter 'quit' Enter
  for _ in $(seq 1 6000); do
    [ -e "$dir/done" ] && break
    sleep 0.1
  done
  awk '$2 == "<" && $3 == "result:load" { start = $1 }
       start && $2 == ">" && $3 == "PYMConsole.getLine()" { print int(($1 - start) / 1000); exit }' \
    "$dir/trace"
  tmux -L "$socket" kill-server 2>/dev/null || true
  sleep 0.3
}
