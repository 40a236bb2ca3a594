# Sourced by the benchmarks: the sheet they load.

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
