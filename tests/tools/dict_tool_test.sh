#!/usr/bin/env bash
# tsumiki-dict from the outside: conversions, lookups and its errors.
# usage: dict_tool_test.sh TSUMIKI_DICT VERSION
set -u
dict=$1
version=$2  # the project's
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_eq() { [ "$1" == "$2" ] || fail "$3: got [$1], want [$2]"; }

printf ';; okuri-nasi entries.\nかんじ /漢字/幹事;manager/\nひょう /表/票/\n' > "$dir/u.txt"
"$dict" convert --from utf-8 "$dir/u.txt" "$dir/s.dic" || fail "convert utf-8"
iconv -f UTF-8 -t EUC-JP "$dir/u.txt" > "$dir/e.txt"
"$dict" convert "$dir/e.txt" "$dir/s2.dic" || fail "convert euc-jp"
cmp -s "$dir/s.dic" "$dir/s2.dic" || fail "EUC-JP and UTF-8 sources differ in Shift_JIS"
expect_eq "$(iconv -f CP932 -t UTF-8 "$dir/s.dic")" "$(cat "$dir/u.txt")" "Shift_JIS form"

out=$(printf 'かんじ\nかん\r\nひょう\n' | "$dict" lookup "$dir/s.dic")
expect_eq "$out" $'かんじ /漢字/幹事;manager/\nかん /\nひょう /表/票/' "lookup"
out=$(printf 'かんじ\nかん\nひょう' | "$dict" lookup --count "$dir/s.dic")
expect_eq "$out" "readings=3 candidates=4" "lookup --count"

# The annotation goes with --drop-annotations, in convert and in lookup alike; lookup --from
# reads the file the way an skkdictionary element with that encoding does.
"$dict" convert --from utf-8 --drop-annotations "$dir/u.txt" "$dir/plain.dic" ||
  fail "convert --drop-annotations"
expect_eq "$(iconv -f CP932 -t UTF-8 "$dir/plain.dic")" \
  $';; okuri-nasi entries.\nかんじ /漢字/幹事/\nひょう /表/票/' "convert --drop-annotations"
for from in euc-jp utf-8; do
  file=$dir/e.txt
  [ "$from" = utf-8 ] && file=$dir/u.txt
  out=$(printf 'かんじ\n' | "$dict" lookup --from "$from" --drop-annotations "$file")
  expect_eq "$out" "かんじ /漢字/幹事/" "lookup --from $from --drop-annotations"
done
# Read as Shift_JIS, an EUC-JP file finds nothing, and says why on standard error.
err=$(printf 'かんじ\n' | "$dict" lookup "$dir/e.txt" 2>&1 >/dev/null)
[[ "$err" == *"e.txt: is not Shift_JIS: line 2 looks like EUC-JP"* ]] || fail "EUC-JP read as Shift_JIS: $err"
rm -f "$dir/plain.dic"

printf 'ひょう /票\\1/表\\4/\n' | iconv -f UTF-8 -t CP932 > "$dir/learn.dic"
out=$(printf 'ひょう\n' | "$dict" lookup --learning "$dir/learn.dic")
expect_eq "$out" "ひょう /表/票/" "lookup --learning"

# A character without a Shift_JIS form names its line and leaves no output file.
printf 'a /b/\nx /😀/\n' > "$dir/bad.txt"
err=$("$dict" convert --from utf-8 "$dir/bad.txt" "$dir/bad.dic" 2>&1 >/dev/null)
expect_eq "$?" 2 "unconvertible exit status"
[[ "$err" == *"bad.txt:2:"* ]] || fail "error names the line: $err"
[ ! -e "$dir/bad.dic" ] || fail "partial output written"
[ -z "$(ls "$dir" | grep -v -E '^(u.txt|e.txt|s.dic|s2.dic|learn.dic|bad.txt)$')" ] ||
  fail "stray files: $(ls "$dir")"

# Asked for, the usage goes to standard output, and that is no error.
for help in --help -h; do
  out=$("$dict" $help 2>&1)
  expect_eq "$?" 0 "exit status of $help"
  [[ "$out" == "usage: tsumiki-dict convert "* ]] || fail "$help prints the usage: $out"
done
out=$("$dict" --version 2>&1)
expect_eq "$?" 0 "exit status of --version"
expect_eq "$out" "tsumiki-dict $version" "--version"

for args in "lookup $dir/missing.dic" "convert --from latin1 $dir/u.txt $dir/x" "frobnicate" \
    "lookup --fast $dir/s.dic" "convert $dir/missing $dir/x" "lookup --from sjis $dir/s.dic" \
    "lookup --learning --from euc-jp $dir/s.dic" "" \
    "convert /dev/zero $dir/x" "lookup /dev/zero" "convert $dir $dir/x"; do
  err=$(echo | timeout 20 "$dict" $args 2>&1 >/dev/null)
  status=$?
  expect_eq "$status" 2 "exit status of '$args'"
  expect_eq "$(printf '%s\n' "$err" | wc -l)" 1 "one error line for '$args'"
done
# Input that never ends, and output that cannot be written: one line each, not a crash.
one_error() {
  local status=$1 err=$2 what=$3
  expect_eq "$status" 2 "exit status of $what"
  expect_eq "$(printf '%s\n' "$err" | wc -l)" 1 "one error line for $what: $err"
}
err=$(timeout 20 "$dict" lookup "$dir/s.dic" 2>&1 </dev/zero >/dev/null)
one_error $? "$err" "endless standard input"
if [ -w /dev/full ]; then
  err=$(printf 'かんじ\n' | "$dict" lookup "$dir/s.dic" 2>&1 >/dev/full)
  one_error $? "$err" "a full standard output"
fi
[ ! -e "$dir/x" ] || fail "output written for a failed conversion"
exit $((failures > 0))
