# bash completion for kwendel(1): commands, subcommands, options and files.
_kwendel() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local valued=" -f --file -n --size -s --scrambler -m --max -t --text -w --width -g --group --sep -p --prefix --suffix -k --key --format "
  local command="" sub="" i word
  # The command and its subcommand are the first words that are neither
  # options nor option values.
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ $valued == *" $word "* ]]; then
      ((i++))
      continue
    fi
    [[ $word == -* ]] && continue
    if [[ -z $command ]]; then
      command=$word
    elif [[ -z $sub ]]; then
      sub=$word
    fi
  done

  case $prev in
    -s | --scrambler)
      if [[ $command == ini ]]; then
        mapfile -t COMPREPLY < <(compgen -W "first second lockinfo" -- "$cur")
        return
      fi
      ;;
    -f | --file)
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return
      ;;
    --format)
      mapfile -t COMPREPLY < <(compgen -W "lines json sh" -- "$cur")
      return
      ;;
  esac
  if [[ $valued == *" $prev "* ]]; then
    COMPREPLY=()
    return
  fi

  local subs="" opts="-h --help" files=""
  case $command in
    "")
      subs="ini crc16 checksum hex dump cstr bcd int2str str2int time trim trimzero code scramble delay clip demo help"
      opts="-h --help -V --version"
      ;;
    ini)
      subs="get set del del-section sections keys list get-hex set-hex get-enc set-enc"
      opts+=" -f --file --force"
      case $sub in
        get-hex) opts+=" -n --size" ;;
        get-enc) opts+=" -n --size -s --scrambler" ;;
        set-enc) opts+=" -s --scrambler" ;;
        keys) opts+=" -m --max --format" ;;
        sections) opts+=" --format" ;;
        list) opts+=" --format" files=1 ;;
      esac
      ;;
    time) subs="now utc to-utc from-utc diff add-minutes tz" ;;
    hex)
      subs="encode decode"
      [[ -n $sub ]] && files=1
      [[ $sub == decode ]] && opts+=" -t --text"
      ;;
    bcd | code) subs="encode decode" ;;
    scramble)
      subs="xor encrypt decrypt"
      opts+=" -k --key"
      [[ -n $sub ]] && files=1
      ;;
    crc16) opts+=" -t --text" files=1 ;;
    checksum) opts+=" -i --invert" files=1 ;;
    dump) opts+=" -w --width -g --group -s --sep -p --prefix --suffix" files=1 ;;
    cstr) files=1 ;;
    int2str) opts+=" -p --prefix -w --width" ;;
  esac

  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$opts" -- "$cur")
  elif [[ -n $subs && ( -z $command || -z $sub ) ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$subs" -- "$cur")
  elif [[ -n $files ]]; then
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  else
    COMPREPLY=()
  fi
}
complete -o filenames -F _kwendel kwendel
