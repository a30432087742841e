# Shell side of a test desktop, for scripts run by tsumiki-fcitx5-session:
#   . "$TSUMIKI_HARNESS_SH"
#   harness field gtk3 && harness key type hello && harness wait-text 5000 hello
# harness REQUEST... sends one request (session_control.h) and prints the answer's value;
# its status is 0 for ok, 1 for fail or error (the answer then goes to stderr). Every request
# is answered; a wait is bounded by its own time, and harness itself gives up after 120 s.
harness() {
  _harness_seen=$(wc -l < "$TSUMIKI_HARNESS_ANSWERS")
  printf '%s\n' "$*" > "$TSUMIKI_HARNESS_CONTROL"
  _harness_waited=0
  while [ "$(wc -l < "$TSUMIKI_HARNESS_ANSWERS")" -le "$_harness_seen" ]; do
    sleep 0.01
    _harness_waited=$((_harness_waited + 1))
    if [ "$_harness_waited" -gt 12000 ]; then
      echo "harness: no answer to \"$*\"" >&2
      return 1
    fi
  done
  _harness_answer=$(sed -n "$((_harness_seen + 1))p" "$TSUMIKI_HARNESS_ANSWERS")
  case "$_harness_answer" in
    "ok "*) printf '%s\n' "${_harness_answer#ok }" ;;
    ok) ;;
    *) printf 'harness: %s: %s\n' "$*" "$_harness_answer" >&2; return 1 ;;
  esac
}
