# The one line of ROMSMITH.CMD, read by the boot image's init (sourced, not
# run). The file comes from whatever stick the machine was booted with: its
# words reach the program as words and nothing in it is run by the shell.

# command_words FILE: the first line of FILE split at blanks, as a DOS
# command line is, in WORDS (one space before each word; quotes, $, `, ;,
# | and * are the program's characters, not the shell's), and POWEROFF=yes
# when its last word is --poweroff, the image's own word, taken out. The
# byte-order mark that Windows editors put before a file's first line is
# not part of the first word. Use WORDS unquoted with filename expansion
# off (set -f).
command_words() {
    local line word last bom
    line=$(head -n 1 "$1" | tr -d '\r')
    bom=$(printf '\357\273\277')
    line=${line#"$bom"}
    WORDS=
    POWEROFF=no
    last=
    set -f
    for word in $line; do
        [ -n "$last" ] && WORDS="$WORDS $last"
        last=$word
    done
    set +f
    if [ "$last" = --poweroff ]; then
        POWEROFF=yes
    elif [ -n "$last" ]; then
        WORDS="$WORDS $last"
    fi
}
