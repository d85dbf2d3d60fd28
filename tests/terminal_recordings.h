// What real terminals answered to the queries of the start, recorded under Xvfb with
// tools/terminal-replies.sh (XTVERSION, DA2, OSC 4 ; n ; ? for the entries 0-15 ended by BEL,
// and DA1, asked in one go), and the variables each set for its shell. The multiplexers ran in
// xterm, whose XTERM_VERSION they inherited.
#pragma once

#include <string_view>

#include "platform/terminal/terminal_identity.h"

namespace ansicomic::testing {

// Raw reply bytes of real terminals, each paired with the environment values its shell had, so
// that terminal identification can be checked without the terminals. The answers stand in one
// string in the order the queries went out, and a query that got no answer leaves nothing behind,
// not even a gap. The DA1 answer closes every string here, so reaching it means that no earlier
// answer is still to come. The views are built from C strings, so a zero byte in a reply would cut
// it short. Environment values go by position, with nullptr for one that was not set: reordering
// the fields of TerminalEnvironment would silently change what these say.
struct TerminalRecording {
  const char* name;
  std::string_view answers;
  TerminalEnvironment environment;
};

// clang-format off
inline constexpr TerminalRecording kXtermRecording = {
    "xterm 379",
    "\x1bP>|XTerm(379)\x1b\\"
    "\x1b[>41;379;0c"
    "\x1b]4;0;rgb:0000/0000/0000\x07" "\x1b]4;1;rgb:cdcd/0000/0000\x07"
    "\x1b]4;2;rgb:0000/cdcd/0000\x07" "\x1b]4;3;rgb:cdcd/cdcd/0000\x07"
    "\x1b]4;4;rgb:0000/0000/eeee\x07" "\x1b]4;5;rgb:cdcd/0000/cdcd\x07"
    "\x1b]4;6;rgb:0000/cdcd/cdcd\x07" "\x1b]4;7;rgb:e5e5/e5e5/e5e5\x07"
    "\x1b]4;8;rgb:7f7f/7f7f/7f7f\x07" "\x1b]4;9;rgb:ffff/0000/0000\x07"
    "\x1b]4;10;rgb:0000/ffff/0000\x07" "\x1b]4;11;rgb:ffff/ffff/0000\x07"
    "\x1b]4;12;rgb:5c5c/5c5c/ffff\x07" "\x1b]4;13;rgb:ffff/0000/ffff\x07"
    "\x1b]4;14;rgb:0000/ffff/ffff\x07" "\x1b]4;15;rgb:ffff/ffff/ffff\x07"
    "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
    {"xterm", nullptr, nullptr, nullptr, "XTerm(379)"}};

// There are no OSC 4 answers here: DA1 follows DA2 directly, so the colours stay unknown although
// the xterm around it does report its own. The fifth value still names that xterm, while XTVERSION
// names tmux; going by the variable alone would pick the wrong program.
inline constexpr TerminalRecording kTmuxRecording = {
    "tmux 3.3a in xterm",
    "\x1bP>|tmux 3.3a\x1b\\"
    "\x1b[>84;0;0c"
    "\x1b[?1;2c",
    {"tmux-256color", nullptr, nullptr, "/tmp/tmux-0/check,11341,0", "XTerm(379)"}};

// Neither XTVERSION nor OSC 4 was answered, which leaves DA2 and the environment to tell it by.
// The middle DA2 number carries the version, two digits to a part: 40900 is 4, 09, 00, or 4.9.0.
// DA1 is no help, being the same as in the tmux and rxvt-unicode recordings.
inline constexpr TerminalRecording kScreenRecording = {
    "GNU screen 4.9.0 in xterm",
    "\x1b[>83;40900;0c"
    "\x1b[?1;2c",
    {"screen", nullptr, "11441.pts-0.vm", nullptr, "XTerm(379)"}};

// Each colour component is an 8-bit value written twice, so either half gives it: 4d4d in entry 8
// is 4Dh, 77 of 255. The palette differs from xterm's in entries 4, 8 and 12 only. The environment
// values left out at the end take their defaults.
inline constexpr TerminalRecording kRxvtRecording = {
    "rxvt-unicode 9.30",
    "\x1b[>85;95;0c"
    "\x1b]4;0;rgb:0000/0000/0000\x07" "\x1b]4;1;rgb:cdcd/0000/0000\x07"
    "\x1b]4;2;rgb:0000/cdcd/0000\x07" "\x1b]4;3;rgb:cdcd/cdcd/0000\x07"
    "\x1b]4;4;rgb:0000/0000/cdcd\x07" "\x1b]4;5;rgb:cdcd/0000/cdcd\x07"
    "\x1b]4;6;rgb:0000/cdcd/cdcd\x07" "\x1b]4;7;rgb:e5e5/e5e5/e5e5\x07"
    "\x1b]4;8;rgb:4d4d/4d4d/4d4d\x07" "\x1b]4;9;rgb:ffff/0000/0000\x07"
    "\x1b]4;10;rgb:0000/ffff/0000\x07" "\x1b]4;11;rgb:ffff/ffff/0000\x07"
    "\x1b]4;12;rgb:0000/0000/ffff\x07" "\x1b]4;13;rgb:ffff/0000/ffff\x07"
    "\x1b]4;14;rgb:0000/ffff/ffff\x07" "\x1b]4;15;rgb:ffff/ffff/ffff\x07"
    "\x1b[?1;2c",
    {"rxvt-unicode-256color", "rxvt-xpm"}};

// The shortest set of answers that still has a palette: nothing for XTVERSION or DA2, so the
// string opens with entry 0. All sixteen colours equal those of the xterm recording, so the
// palette cannot tell the two apart; the missing answers and the first environment value can.
inline constexpr TerminalRecording kStRecording = {
    "st 0.9",
    "\x1b]4;0;rgb:0000/0000/0000\x07" "\x1b]4;1;rgb:cdcd/0000/0000\x07"
    "\x1b]4;2;rgb:0000/cdcd/0000\x07" "\x1b]4;3;rgb:cdcd/cdcd/0000\x07"
    "\x1b]4;4;rgb:0000/0000/eeee\x07" "\x1b]4;5;rgb:cdcd/0000/cdcd\x07"
    "\x1b]4;6;rgb:0000/cdcd/cdcd\x07" "\x1b]4;7;rgb:e5e5/e5e5/e5e5\x07"
    "\x1b]4;8;rgb:7f7f/7f7f/7f7f\x07" "\x1b]4;9;rgb:ffff/0000/0000\x07"
    "\x1b]4;10;rgb:0000/ffff/0000\x07" "\x1b]4;11;rgb:ffff/ffff/0000\x07"
    "\x1b]4;12;rgb:5c5c/5c5c/ffff\x07" "\x1b]4;13;rgb:ffff/0000/ffff\x07"
    "\x1b]4;14;rgb:0000/ffff/ffff\x07" "\x1b]4;15;rgb:ffff/ffff/ffff\x07"
    "\x1b[?6c",
    {"st-256color"}};

// These palette answers end in ST (ESC and a backslash) although the queries ended in BEL, so the
// ending of an answer cannot be assumed to match that of its query. Only entry 8 differs from
// xterm's palette, 50h against 7Fh.
inline constexpr TerminalRecording kMltermRecording = {
    "mlterm 3.9.0",
    "\x1b[>24;279;0c"
    "\x1b]4;0;rgb:0000/0000/0000\x1b\\" "\x1b]4;1;rgb:cdcd/0000/0000\x1b\\"
    "\x1b]4;2;rgb:0000/cdcd/0000\x1b\\" "\x1b]4;3;rgb:cdcd/cdcd/0000\x1b\\"
    "\x1b]4;4;rgb:0000/0000/eeee\x1b\\" "\x1b]4;5;rgb:cdcd/0000/cdcd\x1b\\"
    "\x1b]4;6;rgb:0000/cdcd/cdcd\x1b\\" "\x1b]4;7;rgb:e5e5/e5e5/e5e5\x1b\\"
    "\x1b]4;8;rgb:5050/5050/5050\x1b\\" "\x1b]4;9;rgb:ffff/0000/0000\x1b\\"
    "\x1b]4;10;rgb:0000/ffff/0000\x1b\\" "\x1b]4;11;rgb:ffff/ffff/0000\x1b\\"
    "\x1b]4;12;rgb:5c5c/5c5c/ffff\x1b\\" "\x1b]4;13;rgb:ffff/0000/ffff\x1b\\"
    "\x1b]4;14;rgb:0000/ffff/ffff\x1b\\" "\x1b]4;15;rgb:ffff/ffff/ffff\x1b\\"
    "\x1b[?63;1;2;3;4;6;7;15;18;22;29c",
    {"mlterm"}};

// DA1 has an empty parameter after its semicolon, "?62;c", a form to keep as it is, since code
// that expects a digit there would fail on it. The palette answers end in ST here too.
inline constexpr TerminalRecording kKittyRecording = {
    "kitty 0.26.5",
    "\x1bP>|kitty(0.26.5)\x1b\\"
    "\x1b[>1;4000;26c"
    "\x1b]4;0;rgb:0000/0000/0000\x1b\\" "\x1b]4;1;rgb:cccc/0404/0303\x1b\\"
    "\x1b]4;2;rgb:1919/cbcb/0000\x1b\\" "\x1b]4;3;rgb:cece/cbcb/0000\x1b\\"
    "\x1b]4;4;rgb:0d0d/7373/cccc\x1b\\" "\x1b]4;5;rgb:cbcb/1e1e/d1d1\x1b\\"
    "\x1b]4;6;rgb:0d0d/cdcd/cdcd\x1b\\" "\x1b]4;7;rgb:dddd/dddd/dddd\x1b\\"
    "\x1b]4;8;rgb:7676/7676/7676\x1b\\" "\x1b]4;9;rgb:f2f2/2020/1f1f\x1b\\"
    "\x1b]4;10;rgb:2323/fdfd/0000\x1b\\" "\x1b]4;11;rgb:ffff/fdfd/0000\x1b\\"
    "\x1b]4;12;rgb:1a1a/8f8f/ffff\x1b\\" "\x1b]4;13;rgb:fdfd/2828/ffff\x1b\\"
    "\x1b]4;14;rgb:1414/ffff/ffff\x1b\\" "\x1b]4;15;rgb:ffff/ffff/ffff\x1b\\"
    "\x1b[?62;c",
    {"xterm-kitty", "truecolor"}};

// Entry 0 is not black (1D 1F 21) and entry 15 is not white (EA EA EA), which catches code that
// takes the ends of the palette for granted. The DA2 number 1700 does not spell the 0.11 of the
// name.
inline constexpr TerminalRecording kAlacrittyRecording = {
    "Alacritty 0.11",
    "\x1b[>0;1700;1c"
    "\x1b]4;0;rgb:1d1d/1f1f/2121\x07" "\x1b]4;1;rgb:cccc/6666/6666\x07"
    "\x1b]4;2;rgb:b5b5/bdbd/6868\x07" "\x1b]4;3;rgb:f0f0/c6c6/7474\x07"
    "\x1b]4;4;rgb:8181/a2a2/bebe\x07" "\x1b]4;5;rgb:b2b2/9494/bbbb\x07"
    "\x1b]4;6;rgb:8a8a/bebe/b7b7\x07" "\x1b]4;7;rgb:c5c5/c8c8/c6c6\x07"
    "\x1b]4;8;rgb:6666/6666/6666\x07" "\x1b]4;9;rgb:d5d5/4e4e/5353\x07"
    "\x1b]4;10;rgb:b9b9/caca/4a4a\x07" "\x1b]4;11;rgb:e7e7/c5c5/4747\x07"
    "\x1b]4;12;rgb:7a7a/a6a6/dada\x07" "\x1b]4;13;rgb:c3c3/9797/d8d8\x07"
    "\x1b]4;14;rgb:7070/c0c0/b1b1\x07" "\x1b]4;15;rgb:eaea/eaea/eaea\x07"
    "\x1b[?6c",
    {"alacritty", "truecolor"}};

// The version comes twice: as text in XTVERSION and as 221203 in the last environment value, 22,
// 12 and 03 run together. The four nullptrs hold the places before it; with one fewer, 221203
// would land in the field where the next two recordings have 7006.
inline constexpr TerminalRecording kKonsoleRecording = {
    "Konsole 22.12.3",
    "\x1bP>|Konsole 22.12.3\x1b\\"
    "\x1b[>1;115;0c"
    "\x1b]4;0;rgb:0000/0000/0000\x07" "\x1b]4;1;rgb:b2b2/1818/1818\x07"
    "\x1b]4;2;rgb:1818/b2b2/1818\x07" "\x1b]4;3;rgb:b2b2/6868/1818\x07"
    "\x1b]4;4;rgb:1818/1818/b2b2\x07" "\x1b]4;5;rgb:b2b2/1818/b2b2\x07"
    "\x1b]4;6;rgb:1818/b2b2/b2b2\x07" "\x1b]4;7;rgb:b2b2/b2b2/b2b2\x07"
    "\x1b]4;8;rgb:6868/6868/6868\x07" "\x1b]4;9;rgb:ffff/5454/5454\x07"
    "\x1b]4;10;rgb:5454/ffff/5454\x07" "\x1b]4;11;rgb:ffff/ffff/5454\x07"
    "\x1b]4;12;rgb:5454/5454/ffff\x07" "\x1b]4;13;rgb:ffff/5454/ffff\x07"
    "\x1b]4;14;rgb:5454/ffff/ffff\x07" "\x1b]4;15;rgb:ffff/ffff/ffff\x07"
    "\x1b[?62;1;4c",
    {"xterm-256color", "truecolor", nullptr, nullptr, nullptr, nullptr, "221203"}};

// DA2, DA1 and the environment are identical to those of the GNOME Terminal recording below, and
// 7006 appears in both DA2 and the environment. Only the palette separates the two. Entry 3 is a
// brown, AA 55 00, rather than the dark yellow CD CD 00 of xterm.
inline constexpr TerminalRecording kXfce4TerminalRecording = {
    "xfce4-terminal 1.0.4",
    "\x1b[>65;7006;1c"
    "\x1b]4;0;rgb:0000/0000/0000\x07" "\x1b]4;1;rgb:aaaa/0000/0000\x07"
    "\x1b]4;2;rgb:0000/aaaa/0000\x07" "\x1b]4;3;rgb:aaaa/5555/0000\x07"
    "\x1b]4;4;rgb:0000/0000/aaaa\x07" "\x1b]4;5;rgb:aaaa/0000/aaaa\x07"
    "\x1b]4;6;rgb:0000/aaaa/aaaa\x07" "\x1b]4;7;rgb:aaaa/aaaa/aaaa\x07"
    "\x1b]4;8;rgb:5555/5555/5555\x07" "\x1b]4;9;rgb:ffff/5555/5555\x07"
    "\x1b]4;10;rgb:5555/ffff/5555\x07" "\x1b]4;11;rgb:ffff/ffff/5555\x07"
    "\x1b]4;12;rgb:5555/5555/ffff\x07" "\x1b]4;13;rgb:ffff/5555/ffff\x07"
    "\x1b]4;14;rgb:5555/ffff/ffff\x07" "\x1b]4;15;rgb:ffff/ffff/ffff\x07"
    "\x1b[?65;1;9c",
    {"xterm-256color", "truecolor", nullptr, nullptr, nullptr, "7006"}};

// The same identity as xfce4-terminal with other colours, so a palette deduced from the identity
// would be wrong for one of them: entry 0 is 17 14 21 here and 00 00 00 there. The reported
// colours have to be read.
inline constexpr TerminalRecording kGnomeTerminalRecording = {
    "GNOME Terminal 3.46",
    "\x1b[>65;7006;1c"
    "\x1b]4;0;rgb:1717/1414/2121\x07" "\x1b]4;1;rgb:c0c0/1c1c/2828\x07"
    "\x1b]4;2;rgb:2626/a2a2/6969\x07" "\x1b]4;3;rgb:a2a2/7373/4c4c\x07"
    "\x1b]4;4;rgb:1212/4848/8b8b\x07" "\x1b]4;5;rgb:a3a3/4747/baba\x07"
    "\x1b]4;6;rgb:2a2a/a1a1/b3b3\x07" "\x1b]4;7;rgb:d0d0/cfcf/cccc\x07"
    "\x1b]4;8;rgb:5e5e/5c5c/6464\x07" "\x1b]4;9;rgb:f6f6/6161/5151\x07"
    "\x1b]4;10;rgb:3333/dada/7a7a\x07" "\x1b]4;11;rgb:e9e9/adad/0c0c\x07"
    "\x1b]4;12;rgb:2a2a/7b7b/dede\x07" "\x1b]4;13;rgb:c0c0/6161/cbcb\x07"
    "\x1b]4;14;rgb:3333/c7c7/dede\x07" "\x1b]4;15;rgb:ffff/ffff/ffff\x07"
    "\x1b[?65;1;9c",
    {"xterm-256color", "truecolor", nullptr, nullptr, nullptr, "7006"}};

// rxvt-unicode 9.30 asked with OSC 4 queries ended by ST: it ends each answer with ESC alone.
inline constexpr std::string_view kRxvtAnswersToSt =
    "\x1b[>85;95;0c"
    "\x1b]4;0;rgb:0000/0000/0000\x1b" "\x1b]4;1;rgb:cdcd/0000/0000\x1b"
    "\x1b]4;2;rgb:0000/cdcd/0000\x1b" "\x1b]4;3;rgb:cdcd/cdcd/0000\x1b"
    "\x1b]4;4;rgb:0000/0000/cdcd\x1b" "\x1b]4;5;rgb:cdcd/0000/cdcd\x1b"
    "\x1b]4;6;rgb:0000/cdcd/cdcd\x1b" "\x1b]4;7;rgb:e5e5/e5e5/e5e5\x1b"
    "\x1b]4;8;rgb:4d4d/4d4d/4d4d\x1b" "\x1b]4;9;rgb:ffff/0000/0000\x1b"
    "\x1b]4;10;rgb:0000/ffff/0000\x1b" "\x1b]4;11;rgb:ffff/ffff/0000\x1b"
    "\x1b]4;12;rgb:0000/0000/ffff\x1b" "\x1b]4;13;rgb:ffff/0000/ffff\x1b"
    "\x1b]4;14;rgb:0000/ffff/ffff\x1b" "\x1b]4;15;rgb:ffff/ffff/ffff\x1b"
    "\x1b[?1;2c";
// clang-format on

}  // namespace ansicomic::testing
