#!/bin/sh
# kittwerk on a card file of N cards (100 000 unless given): import, check,
# export and rebuild, each timed (wall clock, seconds).
#
#   bench/db/kittwerk_bench.sh [KITTWERK] [N]
set -e
KITTWERK=$(realpath "${1:-build/kittwerk}")
N=${2:-100000}
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
cd "$DIR"
awk -v n="$N" 'BEGIN {
  print "Markiert,Zugriffscode,Name,Vorname,Firma,Zusatz,Straße,Ort,Telefon,Telefax,Bemerkung1,Bemerkung2,Bemerkung3"
  srand(1)
  for (i = 0; i < n; i++) {
    code = sprintf("K%07d-%05d", int(rand() * 10000000), i)
    printf "%s,%s,Name %d,Vorname,Firma %d,,Straße %d,%05d Ort,0711 %d,,Bemerkung,,\r\n",
      (i % 5 == 0 ? "*" : ""), code, i, i % 97, i, i % 99999, i
  }
}' > cards.csv
run() {
  start=$(date +%s.%N)
  "$KITTWERK" "$@" > out.txt 2> err.txt || true
  end=$(date +%s.%N)
  printf '%-8s %6.2f s   %s\n' "$1" "$(echo "$end - $start" | bc)" "$(tail -n 1 err.txt out.txt | tr '\n' ' ' | cut -c1-60)"
}
run import KARTEI cards.csv
run check KARTEI
run export KARTEI
run rebuild KARTEI
