# bash completion of romsmith: the host options (--...) and the program's
# own options (-...), with file names where an option takes a file.
_romsmith() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=""
    [ "$COMP_CWORD" -gt 0 ] && prev=${COMP_WORDS[COMP_CWORD-1]}
    local host="--help --version --machine= --keys= --screen= --screen-dump= --screen-trace= --trace=
                --realtime --strict --assume= --hardware= --no-archive --accept-image --dry-run --write-gate="
    local program="-H -? -E -SAVE -QUIT -CHIPLIST -FORCE -REPAIR -UNLOCK -CMOSS -CMOSR -CMOSC -PCIROM
                   -CTFLASH -BASE -AMI -ASUS -LOG -MONO -REBOOT"
    COMPREPLY=()
    case "$cur" in
        --screen=*) COMPREPLY=($(compgen -P --screen= -W "terminal plain headless" -- "${cur#--screen=}")); return ;;
        --assume=*) COMPREPLY=($(compgen -P --assume= -W "yes no" -- "${cur#--assume=}")); return ;;
        --hardware=*) COMPREPLY=($(compgen -P --hardware= -W "emulated native" -- "${cur#--hardware=}")); return ;;
        --write-gate=*) COMPREPLY=($(compgen -P --write-gate= -W "session per-write" -- "${cur#--write-gate=}")); return ;;
        --machine=* | --keys=* | --screen-dump=* | --screen-trace=* | --trace=*)
            local option=${cur%%=*}=
            COMPREPLY=($(compgen -P "$option" -f -- "${cur#*=}"))
            return ;;
        --*)
            COMPREPLY=($(compgen -W "$host" -- "$cur"))
            # An option that takes a value goes on right after its "=".
            [[ ${COMPREPLY[*]} == *= ]] && compopt -o nospace 2>/dev/null
            return ;;
    esac
    case "${prev^^}" in
        -E | /E | -SAVE | /SAVE | -CMOSS | /CMOSS | -CMOSR | /CMOSR)
            COMPREPLY=($(compgen -f -- "$cur"))
            return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$program" -- "${cur^^}"))
    elif [[ $cur == /* ]]; then
        COMPREPLY=($(compgen -W "${program//-//}" -- "${cur^^}"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}
complete -F _romsmith romsmith
