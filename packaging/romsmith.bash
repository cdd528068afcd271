# bash completion of romsmith: the host options (--...) with their values,
# the program's own options (-...), and file names where an option takes a
# file (folders with their "/", to go on into them).

# Files and folders starting with $2, each put after the prefix $1.
_romsmith_files() {
    local prefix=$1 start=$2 name
    local IFS=$'\n'
    for name in $(compgen -f -- "$start"); do
        [ -d "$name" ] && name+=/
        COMPREPLY+=("$prefix$name")
    done
    # A folder is gone into, not ended with a space.
    [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == */ ]] && compopt -o nospace 2> /dev/null
    return 0
}

_romsmith() {
    # bash splits "--screen=pl" into three words at "=" (COMP_WORDBREAKS); the
    # word under the cursor and the one before are taken from the line
    # itself, so "--option=value" is seen whole.
    local line=${COMP_LINE:0:COMP_POINT}
    local cur=${line##*[[:space:]]}
    local before=${line%"$cur"}
    before=${before%"${before##*[![:space:]]}"}
    local prev=${before##*[[:space:]]}
    local host="--help --version --chips --machine= --keys= --screen= --screen-dump= --screen-trace= --trace= --json=
                --realtime --lenient --strict --assume= --hardware= --no-archive --accept-image --other-board --dry-run --all-blocks --known-risk --write-gate=
                --read= --write= --verify= --restore"
    local program="-H -? -E -SAVE -QUIT -CHIPLIST -FORCE -REPAIR -UNLOCK -CMOSS -CMOSR -CMOSC -PCIROM
                   -CTFLASH -BASE -AMI -ASUS -LOG -MONO -REBOOT"
    COMPREPLY=()
    if [[ $cur == --*=* ]]; then
        # What replaces the word is what follows the "=" when bash breaks
        # words there, else the whole word.
        local option=${cur%%=*} value=${cur#*=} prefix=${cur%%=*}=
        [[ $COMP_WORDBREAKS == *=* ]] && prefix=""
        local values=""
        case "$option" in
            --screen) values="terminal plain headless" ;;
            --assume) values="yes no" ;;
            --hardware) values="emulated native" ;;
            --write-gate) values="session per-write" ;;
            --machine | --keys | --screen-dump | --screen-trace | --trace | --json | --read | --write | --verify)
                _romsmith_files "$prefix" "$value"
                return ;;
            *) return ;;
        esac
        local word
        for word in $(compgen -W "$values" -- "$value"); do COMPREPLY+=("$prefix$word"); done
        return
    fi
    if [[ $cur == --* ]]; then
        COMPREPLY=($(compgen -W "$host" -- "$cur"))
        # An option that takes a value goes on right after its "=".
        [[ ${COMPREPLY[*]} == *= ]] && compopt -o nospace 2> /dev/null
        return
    fi
    case "${prev^^}" in
        -E | /E | -SAVE | /SAVE | -CMOSS | /CMOSS | -CMOSR | /CMOSR)
            _romsmith_files "" "$cur"
            return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$program" -- "${cur^^}"))
    elif [[ $cur == /* ]]; then
        COMPREPLY=($(compgen -W "${program//-//}" -- "${cur^^}"))
    else
        _romsmith_files "" "$cur"
    fi
}
complete -F _romsmith romsmith
