#!/usr/bin/env bash
# Small files that try to cost the most: for each, the exit status, wall time and peak
# resident memory of tsumiki-replay (or tsumiki-dict) and the first line it printed on
# standard error. Every run is bounded (LIMIT seconds, killed after); a server of its own on
# the loopback interface stands for a web server that never answers. Address space is capped
# at 4 GB, so a run that would take more fails instead.
# Usage: bench/engine/hostile_inputs.sh [BIN_DIR] [LIMIT]
set -uo pipefail
bin=$(cd "${1:-build/bin}" && pwd) || exit 2
limit=${2:-30}
replay=$bin/tsumiki-replay
dict=$bin/tsumiki-dict
for tool in "$replay" "$dict" /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "hostile_inputs: missing $tool" >&2; exit 2; }
done
dir=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$dir"' EXIT
cd "$dir" || exit 2

table() {  # $1: table id, then the key events
  local id=$1
  shift
  printf '<table id="%s">%s</table>' "$id" "$*"
}
keys() {  # one key-down line per code
  for code in "$@"; do echo "down $code"; done
}

# 1. Ten levels of ten entity references (10^9 expansions), 640 bytes or so.
{
  printf '<!DOCTYPE configuration [<!ENTITY l0 "lol">'
  for level in 1 2 3 4 5 6 7 8 9; do
    printf '<!ENTITY l%d "' "$level"
    for _ in 1 2 3 4 5 6 7 8 9 10; do printf '&l%d;' $((level - 1)); done
    printf '">'
  done
  printf ']>\n<configuration>%s</configuration>\n' \
    "$(table normal '<keyevent><sendkey guideword="&l9;"/></keyevent>')"
} > bomb.xml
keys 41 > bomb.events

# 2. 100,000 any-key events (1.1 MB).
{
  printf '<configuration><table id="normal">'
  for ((i = 0; i < 100000; ++i)); do printf '<keyevent/>'; done
  printf '</table></configuration>\n'
} > any-key.xml
keys 41 42 43 44 45 46 47 48 49 4a > any-key.events

# 2b. 30,000 small tables with one key each (1.3 MB).
{
  printf '<configuration><table id="normal"/>'
  for ((i = 0; i < 30000; ++i)); do printf '<table id="%x"><keyevent code="41"/></table>' $i; done
  printf '</configuration>\n'
} > tables.xml
keys 41 > tables.events

# 3. 32 self-using usetables in one any-key event.
{
  printf '<configuration><table id="normal"><keyevent>'
  for ((i = 0; i < 32; ++i)); do printf '<usetable idref="normal"/>'; done
  printf '</keyevent></table></configuration>\n'
} > usetable.xml
keys 41 42 43 44 45 46 47 48 49 4a > usetable.events

# 4. One SKK line of 100 MB: the reading "a" with 11 million candidates; "a" is typed and
# cleared ten times, every label showing the first candidates after each key.
python3 - <<'EOF'
with open("big.dic", "w") as out:
    out.write("a /")
    out.write("".join("w%07d/" % i for i in range(11_000_000)))
    out.write("\n")
EOF
cat > big-entry.xml <<'EOF'
<configuration>
  <appropriateword id="w"><skkdictionary href="big.dic"/></appropriateword>
  <table id="normal">
    <keyevent code="41"><inputime input="a" idref="w"/></keyevent>
    <keyevent code="1d"><deleteimeheadword idref="w"/></keyevent>
    <keyevent code="31"><sendimeword index="0" idref="w"/></keyevent>
    <keyevent code="32"><sendimeword index="1" idref="w"/></keyevent>
    <keyevent code="33"><sendimeword index="2" idref="w"/></keyevent>
  </table>
</configuration>
EOF
for _ in 1 2 3 4 5 6 7 8 9 10; do keys 41 1d; done > big-entry.events
keys > big-load.events  # the load alone, for comparison
# The same with a label that asks for a choice past the end: the whole list, once per key.
sed 's/index="2"/index="20000000"/' big-entry.xml > big-entry-all.xml
keys 41 1d 41 1d > big-entry-all.events

# 5. An external DTD on a server that accepts the connection and never answers.
python3 -c '
import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(8)
print(s.getsockname()[1], flush=True)
held = []
while True:
    c, _ = s.accept(); held.append(c)
' > port.txt &
server=$!
for _ in $(seq 50); do [ -s port.txt ] && break; sleep 0.1; done
printf '<!DOCTYPE configuration SYSTEM "http://127.0.0.1:%s/x.dtd">\n<configuration>%s</configuration>\n' \
  "$(cat port.txt)" "$(table normal '<keyevent><sendkey code="41"/></keyevent>')" > xxe.xml
keys 41 > xxe.events

run() {  # name, command...
  local name=$1
  shift
  (ulimit -v $((4 << 20)); timeout -s KILL "$limit" /usr/bin/time -f '%e %M' -o "$name.time" "$@"; exit $?) > /dev/null 2> "$name.err"
  local status=$?
  local seconds=">$limit" kb="?"
  if [ -s "$name.time" ] && read -r seconds kb < <(tail -n 1 "$name.time"); then :; fi
  [ "$status" -eq 137 ] && seconds=">$limit" && kb="killed"
  local peak=$kb
  [[ "$kb" =~ ^[0-9]+$ ]] && peak="$((kb / 1024)) MB"
  printf '%-16s status %-4s %8s s %11s  %s\n' "$name" "$status" "$seconds" "$peak" \
    "$(grep -v -e '^Command' -e 'Killed' "$name.err" | head -n 1 | cut -c 1-100)"
}

echo "hostile_inputs: $bin, $(nproc) cores, limit ${limit} s"
printf '%-16s %-11s %10s %11s  %s\n' input "exit" "wall" "peak RSS" "first line on stderr"
for name in bomb any-key tables usetable big-load big-entry big-entry-all xxe; do
  config=$name.xml
  [ "$name" = big-load ] && config=big-entry.xml
  run "$name" "$replay" --appdir "$dir" "$config" "$name.events"
done
run dict-dev-zero "$dict" convert /dev/zero "$dir/zero.dic"
