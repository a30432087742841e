#!/usr/bin/env python3
"""Writes sample/romaji.xml: romaji input for TsumikiFude.

The table is regular enough that writing it by hand invites slips; edit the lists here and run
  python3 scripts/make-romaji-sample.py > sample/romaji.xml
"""

VOWELS = "aiueo"
LETTER_CODE = {c: "%x" % (0x41 + i) for i, c in enumerate("abcdefghijklmnopqrstuvwxyz")}
APOSTROPHE = "de"


def five(kana):
    return dict(zip(VOWELS, kana.split()))


# State (the letters typed so far) -> what each next letter does: a kana string, or
# ("state", name) to wait for more. Doubled consonants and "n" are added below.
STATES = {
    "k": {**five("か き く け こ"), "y": "ky"},
    "ky": five("きゃ きぃ きゅ きぇ きょ"),
    "g": {**five("が ぎ ぐ げ ご"), "y": "gy"},
    "gy": five("ぎゃ ぎぃ ぎゅ ぎぇ ぎょ"),
    "s": {**five("さ し す せ そ"), "y": "sy", "h": "sh"},
    "sy": five("しゃ しぃ しゅ しぇ しょ"),
    "sh": five("しゃ し しゅ しぇ しょ"),
    "z": {**five("ざ じ ず ぜ ぞ"), "y": "zy"},
    "zy": five("じゃ じぃ じゅ じぇ じょ"),
    "j": {**five("じゃ じ じゅ じぇ じょ"), "y": "jy"},
    "jy": five("じゃ じぃ じゅ じぇ じょ"),
    "t": {**five("た ち つ て と"), "y": "ty", "s": "ts", "h": "th"},
    "ty": five("ちゃ ちぃ ちゅ ちぇ ちょ"),
    "ts": five("つぁ つぃ つ つぇ つぉ"),
    "th": five("てゃ てぃ てゅ てぇ てょ"),
    "c": {"h": "ch", "y": "cy"},
    "ch": five("ちゃ ち ちゅ ちぇ ちょ"),
    "cy": five("ちゃ ちぃ ちゅ ちぇ ちょ"),
    "d": {**five("だ ぢ づ で ど"), "y": "dy", "h": "dh"},
    "dy": five("ぢゃ ぢぃ ぢゅ ぢぇ ぢょ"),
    "dh": five("でゃ でぃ でゅ でぇ でょ"),
    "n": {**five("な に ぬ ね の"), "y": "ny"},
    "ny": five("にゃ にぃ にゅ にぇ にょ"),
    "h": {**five("は ひ ふ へ ほ"), "y": "hy"},
    "hy": five("ひゃ ひぃ ひゅ ひぇ ひょ"),
    "f": five("ふぁ ふぃ ふ ふぇ ふぉ"),
    "b": {**five("ば び ぶ べ ぼ"), "y": "by"},
    "by": five("びゃ びぃ びゅ びぇ びょ"),
    "p": {**five("ぱ ぴ ぷ ぺ ぽ"), "y": "py"},
    "py": five("ぴゃ ぴぃ ぴゅ ぴぇ ぴょ"),
    "m": {**five("ま み む め も"), "y": "my"},
    "my": five("みゃ みぃ みゅ みぇ みょ"),
    "y": {"a": "や", "i": "い", "u": "ゆ", "e": "いぇ", "o": "よ"},
    "r": {**five("ら り る れ ろ"), "y": "ry"},
    "ry": five("りゃ りぃ りゅ りぇ りょ"),
    "w": five("わ うぃ う うぇ を"),
    "v": five("ヴァ ヴィ ヴ ヴェ ヴォ"),
}
# Small kana after x or l.
for small in "xl":
    STATES[small] = {**five("ぁ ぃ ぅ ぇ ぉ"), "y": small + "y", "t": small + "t",
                     "w": small + "w", "k": small + "k"}
    STATES[small + "y"] = {"a": "ゃ", "i": "ぃ", "u": "ゅ", "e": "ぇ", "o": "ょ"}
    STATES[small + "t"] = {"u": "っ", "s": small + "ts"}
    STATES[small + "ts"] = {"u": "っ"}
    STATES[small + "w"] = {"a": "ゎ"}
    STATES[small + "k"] = {"a": "ヵ", "e": "ヶ"}
# A consonant typed twice is っ and the consonant again ("kk" っk); "tch" is っch.
DOUBLED = {c: c for c in "kgszjtcdhfbpmyrwv"}
DOUBLED_OTHER = {"t": {"c": "c"}}

W = "main"
out = []


def emit(line=""):
    out.append(line)


def label(text):
    return '<keyevent code="ff"><sendkey guideword="%s"/></keyevent>' % text


def status_keys(pass_on, drop_pending):
    """Shift is status 0, Control or Alt status 1. With Control or Alt a pending letter goes."""
    drop = '<deleteimelasttoken idref="%s"/><changetable idref="romaji"/>' % W if drop_pending else ""
    send = '<sendkey iskeyup="false"/>' if pass_on else ""
    emit('    <keyevent code="10" iskeyup="false"><setstatus><valuestatus name="0" value="true"/></setstatus>%s</keyevent>' % send)
    emit('    <keyevent code="10" iskeyup="true"><setstatus><valuestatus name="0" value="false"/></setstatus></keyevent>')
    for code in ("11", "12"):
        emit('    <keyevent code="%s" iskeyup="false">%s<setstatus><valuestatus name="1" value="true"/></setstatus>%s</keyevent>' % (code, drop, send))
        emit('    <keyevent code="%s" iskeyup="true"><setstatus><valuestatus name="1" value="false"/></setstatus></keyevent>' % code)


def when_headword(actions, otherwise):
    # The test without a headword comes first: the actions with one may empty it.
    return ('<executeif><valuestatus name="headwordexists" value="false"/>%s</executeif>'
            '<executeif><valuestatus name="headwordexists" value="true"/>%s</executeif>' % (otherwise, actions))


def plain_key(code, actions):
    """A key that types: passes through while Control or Alt is held."""
    emit('    <keyevent code="%s" iskeyup="false"><executeif><valuestatus name="1" value="true"/><sendkey iskeyup="false"/></executeif>'
         '<executeif><valuestatus name="1" value="false"/>%s</executeif></keyevent>' % (code, actions))


def table_id(state):
    return "romaji-" + state


HEADER = """<?xml version="1.0" encoding="UTF-8"?>
<!-- TsumikiFude: romaji input (written by scripts/make-romaji-sample.py; edit that instead).

     Caps Lock, Zenkaku/Hankaku or Eisu switches between "normal" (every key goes to the
     application unchanged) and "romaji"; Henkan switches to "romaji" too, and the status window
     shows itself while it is on. In "romaji" letters spell kana into the reading (the
     headword): Hepburn and kunrei spellings alike (shi si, chi ti, tsu tu, fu hu, ji zi, sha sya,
     cha tya, ja zya ...), nn for ん, or n' on a US keyboard (n before any consonant but y is ん
     as well), a doubled consonant for っ (kk, tt, tch), x or l before a vowel, ya yu yo, tu or
     wa for the small kana, - for ー, , and . for 、 and 。, [ ] for 「 」, / for ・, Shift+1
     and Shift+/ for ！ and ？.
     A pending consonant shows in the headword until its kana is complete.
     BackSpace deletes the newest kana (or the pending letters), Delete the oldest, Escape the
     whole headword. Return types the headword as it is, q or Muhenkan types it in katakana,
     Henkan types the first candidate. Space opens "select": the home row shows candidates 1-10
     on its labels, the top row 11-20; press the key of the word you want. Space shows
     candidates 21-40 and back, Z the headword as typed, X its katakana, "." joins this
     conversion with the next into one learnt entry, "/" opens the word registration window,
     BackSpace or Escape go back to the reading. Every choice is learnt and offered first.

     Dictionaries: Debian's SKK-JISYO.L (package skkdic) read as it is shipped, in EUC-JP with
     its annotations dropped, and the learning dictionary ~/.local/share/tsumikifude/
     romaji-learning.txt, saved while the program runs and when it ends. -->
<configuration>
  <appropriateword id="main">
    <!-- Learnt words first, so that the last choices lead the candidates. -->
    <learningdictionary href="~/.local/share/tsumikifude/romaji-learning.txt" maxcount="1000"/>
    <skkdictionary href="/usr/share/skk/SKK-JISYO.L" encoding="euc-jp" annotations="drop"/>
  </appropriateword>
"""

MODE_KEYS = ("14", "f3", "f0")


def normal_table():
    emit('  <table id="normal">')
    for code in MODE_KEYS + ("1c",):
        emit('    <keyevent code="%s" iskeyup="false">%s<changetable idref="romaji"/><showframe/></keyevent>' % (code, label("ローマ字")))
    status_keys(pass_on=True, drop_pending=False)
    emit('    <!-- Every other key passes through as it is; held keys stay held. -->')
    emit('    <keyevent code="other" iskeyup="false"><sendkey iskeyup="false"/></keyevent>')
    emit('  </table>')
    emit()


def commit(text):
    """Types what was typed so far as it is, then `text`."""
    return ('<executeif><valuestatus name="headwordexists" value="true"/><sendimeword index="asis" idref="%s"/></executeif>'
            '<inputime idref="%s" input="%s"/><sendimeword index="asis" idref="%s"/>' % (W, W, text, W))


def romaji_table():
    emit('  <table id="romaji">')
    emit('    <!-- Back to "normal": what was typed so far goes out as it is. -->')
    for code in MODE_KEYS:
        emit('    <keyevent code="%s" iskeyup="false"><executeif><valuestatus name="headwordexists" value="true"/><sendimeword index="asis" idref="%s"/></executeif>'
             '<changetable idref="normal"/><hideframe/></keyevent>' % (code, W))
    status_keys(pass_on=True, drop_pending=False)
    emit('    <!-- Vowels are kana at once; a consonant waits in the headword for the rest. -->')
    for vowel, kana in zip(VOWELS, "あいうえお"):
        plain_key(LETTER_CODE[vowel], label(kana) + '<inputime idref="%s" input="%s"/>' % (W, kana))
    for letter in sorted(s for s in STATES if len(s) == 1):
        plain_key(LETTER_CODE[letter], '<inputime idref="%s" input="%s"/><changetable idref="%s"/>' % (W, letter, table_id(letter)))
    plain_key(LETTER_CODE["q"], when_headword('<sendimeword index="katakana" idref="%s"/>' % W, ""))
    emit('    <!-- Marks: ー and ・ join the reading; the others end it and are typed. -->')
    plain_key("bd", label("ー") + '<inputime idref="%s" input="ー"/>' % W)
    plain_key("bc", label("、") + commit("、"))
    plain_key("be", label("。") + commit("。"))
    plain_key("db", label("「") + commit("「"))
    plain_key("dd", label("」") + commit("」"))
    plain_key("bf", '<executeif><valuestatus name="0" value="true"/>%s%s</executeif>'
              '<executeif><valuestatus name="0" value="false"/>%s<inputime idref="%s" input="・"/></executeif>'
              % (label("？"), commit("？"), label("・"), W))
    plain_key("31", '<executeif><valuestatus name="0" value="true"/>%s%s</executeif>'
              '<executeif><valuestatus name="0" value="false"/><sendkey iskeyup="false"/></executeif>'
              % (label("！"), commit("！")))
    emit('    <!-- Editing and conversion keys act on the headword; without one they pass through. -->')
    passes = '<sendkey iskeyup="false"/>'
    emit('    <keyevent code="8" iskeyup="false">%s</keyevent>' % when_headword('<deleteimelasttoken idref="%s"/>' % W, passes))
    emit('    <keyevent code="2e" iskeyup="false">%s</keyevent>' % when_headword('<deleteimefirsttoken idref="%s"/>' % W, passes))
    emit('    <keyevent code="1b" iskeyup="false">%s</keyevent>' % when_headword('<deleteimeheadword idref="%s"/>' % W, passes))
    emit('    <keyevent code="d" iskeyup="false">%s</keyevent>' % when_headword('<sendimeword index="asis" idref="%s"/>' % W, passes))
    emit('    <keyevent code="1c" iskeyup="false">%s</keyevent>' % when_headword('<sendimeword index="0" idref="%s"/>' % W, ""))
    emit('    <keyevent code="1d" iskeyup="false">%s</keyevent>' % when_headword(
        '<sendimeword index="katakana" idref="%s"/>' % W, label("英数") + '<changetable idref="normal"/><hideframe/>'))
    emit('    <keyevent code="20" iskeyup="false">%s</keyevent>' % when_headword(
        '<keyevent code="ff"><sendimeword index="0" idref="%s"/></keyevent><changetable idref="select"/>' % W, passes))
    emit('    <keyevent code="other" iskeyup="false"><sendkey iskeyup="false"/></keyevent>')
    emit('  </table>')
    emit()


def prefix_table(state, moves):
    emit('  <table id="%s">' % table_id(state))
    status_keys(pass_on=True, drop_pending=True)
    replace = '<deleteimelasttoken idref="%s"/>' % W
    for letter in sorted(moves):
        target = moves[letter]
        code = LETTER_CODE[letter]
        if target in STATES:  # more letters to come
            emit('    <keyevent code="%s" iskeyup="false">%s%s<inputime idref="%s" input="%s"/><changetable idref="%s"/></keyevent>'
                 % (code, label(target), replace, W, target, table_id(target)))
        else:
            emit('    <keyevent code="%s" iskeyup="false">%s%s<inputime idref="%s" input="%s"/><changetable idref="romaji"/></keyevent>'
                 % (code, label(target), replace, W, target))
    if state in DOUBLED:
        emit('    <keyevent code="%s" iskeyup="false">%s%s<inputime idref="%s" input="っ"/><inputime idref="%s" input="%s"/></keyevent>'
             % (LETTER_CODE[state], label("っ"), replace, W, W, state))
    for letter, target in DOUBLED_OTHER.get(state, {}).items():
        emit('    <keyevent code="%s" iskeyup="false">%s%s<inputime idref="%s" input="っ"/><inputime idref="%s" input="%s"/><changetable idref="%s"/></keyevent>'
             % (LETTER_CODE[letter], label("っ"), replace, W, W, target, table_id(target)))
    if state == "n":
        for code in (LETTER_CODE["n"], APOSTROPHE):
            emit('    <keyevent code="%s" iskeyup="false">%s%s<inputime idref="%s" input="ん"/><changetable idref="romaji"/></keyevent>'
                 % (code, label("ん"), replace, W))
    emit('    <keyevent code="8" iskeyup="false">%s<changetable idref="romaji"/></keyevent>' % replace)
    # Any other key: the pending letters go (a lone n is ん) and the key does what it does in
    # "romaji"; its label says so.
    kana = '<inputime idref="%s" input="ん"/>' % W if state == "n" else ""
    emit('    <keyevent code="other" iskeyup="false"><keyevent code="ff"><usetable idref="romaji"/></keyevent>%s%s<changetable idref="romaji"/><usetable idref="romaji"/></keyevent>'
         % (replace, kana))
    emit('  </table>')


def select_table(name, first, flip, flip_label):
    emit('  <table id="%s">' % name)
    emit('    <!-- Each key types the candidate its label shows. -->')
    keys = ["41", "53", "44", "46", "47", "48", "4a", "4b", "4c", "bb",
            "51", "57", "45", "52", "54", "59", "55", "49", "4f", "50"]
    for i, code in enumerate(keys):
        emit('    <keyevent code="%s" iskeyup="false"><sendimeword index="%d" idref="%s"/><changetable idref="romaji"/></keyevent>' % (code, first + i, W))
    emit('    <keyevent code="d" iskeyup="false"><sendimeword index="0" idref="%s"/><changetable idref="romaji"/></keyevent>' % W)
    emit('    <keyevent code="5a" iskeyup="false"><sendimeword index="asis" idref="%s"/><changetable idref="romaji"/></keyevent>' % W)
    for code in ("58", "1d"):
        emit('    <keyevent code="%s" iskeyup="false"><sendimeword index="katakana" idref="%s"/><changetable idref="romaji"/></keyevent>' % (code, W))
    for code in ("20", "1c"):
        emit('    <keyevent code="%s" iskeyup="false">%s<changetable idref="%s"/></keyevent>' % (code, label(flip_label), flip))
    emit('    <!-- The next choice and the one after it are learnt as one entry as well. -->')
    emit('    <keyevent code="be" iskeyup="false">%s<storelearndicwithnext/></keyevent>' % label("連結"))
    emit('    <keyevent code="bf" iskeyup="false">%s<showregistframe/><deleteimeheadword idref="%s"/><changetable idref="romaji"/></keyevent>' % (label("登録"), W))
    for code in ("8", "1b"):
        emit('    <keyevent code="%s" iskeyup="false">%s<changetable idref="romaji"/></keyevent>' % (code, label("戻る")))
    status_keys(pass_on=False, drop_pending=False)
    emit('    <!-- Any other key is swallowed while choosing. -->')
    emit('  </table>')
    emit()


def main():
    out.append(HEADER.rstrip("\n"))
    normal_table()
    romaji_table()
    emit('  <!-- One table per run of letters still waiting for its kana. -->')
    for state in STATES:
        prefix_table(state, STATES[state])
    emit()
    select_table("select", 0, "select2", "次")
    select_table("select2", 20, "select", "前")
    emit('</configuration>')
    print("\n".join(out).rstrip("\n"))


main()
