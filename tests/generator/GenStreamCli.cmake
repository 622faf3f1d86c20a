# Runs ravelin-genstream with a table of command lines and checks the exit
# codes (0 written, 1 cannot write, 2 bad options), its messages and what it
# wrote.
# Invoked as: cmake -DTOOL=<ravelin-genstream> -DWORK=<scratch folder> -P GenStreamCli.cmake

set(failures "")
set(out "${WORK}/genstream-cli.ty")

function(expect_exit expected)
  execute_process(COMMAND "${TOOL}" ${ARGN} RESULT_VARIABLE result
                  OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
  if(NOT "${result}" STREQUAL "${expected}")
    string(JOIN " " command ${ARGN})
    list(APPEND failures "'${command}': exit ${result}, expected ${expected}: ${stderr}")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
  set(stdout "${stdout}" PARENT_SCOPE)
  set(stderr "${stderr}" PARENT_SCOPE)
endfunction()

# A bad command line: exit 2, and the message and usage hint on standard error.
function(expect_usage_error message)
  expect_exit(2 ${ARGN})
  string(CONCAT expected "ravelin-genstream: ${message}\n"
         "Usage: ravelin-genstream [OPTION]... --output FILE\n"
         "Try 'ravelin-genstream --help' for more information.\n")
  if(NOT stderr STREQUAL expected)
    string(JOIN " " command ${ARGN})
    list(APPEND failures "'${command}': the error reads\n${stderr}expected\n${expected}")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

function(expect_size expected)
  file(SIZE "${out}" size)
  if(NOT size EQUAL expected)
    list(APPEND failures "${out}: ${size} bytes, expected ${expected}")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

expect_exit(0 --help)
if(NOT stdout MATCHES "Usage: ravelin-genstream" OR NOT stdout MATCHES "runaway-sizes")
  list(APPEND failures "--help does not show the usage and the adversarial kinds")
endif()

# Bad options. Numbers follow the integer rule of every number Ravelin reads
# (decimal, or hexadecimal after $, x or 0x; 32 bits) and may not be negative.
expect_usage_error("no output file given (--output FILE)")
expect_usage_error("option '--output' needs a value" --output)
expect_usage_error("unknown option '--bogus'" --bogus -o "${out}")
expect_usage_error("unexpected argument 'stray'" -o "${out}" stray)
expect_usage_error("invalid value '-1' for '--seed': 0 to 2147483647" --seed -1 -o "${out}")
expect_usage_error("invalid value '$FFFFFFFF' for '--seed': 0 to 2147483647"
                   --seed $FFFFFFFF -o "${out}")
expect_usage_error("'0xFFFFFFFFFFFFFFFF' is not a valid integer value for '--seed'"
                   --seed 0xFFFFFFFFFFFFFFFF -o "${out}")
expect_usage_error("'0x' is not a valid integer value for '--seed'" --seed 0x -o "${out}")
expect_usage_error("'3x' is not a valid integer value for '--chunks'" --chunks 3x -o "${out}")
expect_usage_error("invalid value '-1' for '--chunks': 0 to 2147483647" --chunks -1 -o "${out}")
expect_usage_error("'2147483648' is not a valid integer value for '--chunks'"
                   --chunks 2147483648 -o "${out}")
expect_usage_error("invalid value '131072' for '--partial': 0 to 131071"
                   --partial 131072 -o "${out}")
expect_usage_error("invalid value 'dts' for '--audio': mpeg, ac3 or directv-mpeg" --audio dts -o "${out}")
expect_exit(2 --adversarial nothing -o "${out}")
expect_usage_error("--adversarial takes no options but --seed and --output"
                   --adversarial empty-table --chunks 2 -o "${out}")

# A master chunk, two media chunks and 1000 bytes of a third; the largest
# seed in each spelling gives the same stream.
set(hashes "")
foreach(seed 2147483647 0x7FFFFFFF $7fffffff X7FFFFFFF)
  expect_exit(0 --seed ${seed} --chunks 2 --partial 1000 -o "${out}")
  expect_size(394216)
  file(SHA256 "${out}" hash)
  list(APPEND hashes ${hash})
endforeach()
list(REMOVE_DUPLICATES hashes)
list(LENGTH hashes distinct)
if(NOT distinct EQUAL 1)
  list(APPEND failures "the spellings of seed 2147483647 give different streams")
endif()
expect_exit(0 --chunks 0 --no-master --partial 3 --output "${out}")
expect_size(3)
# Long options shortened as far as they stay unambiguous.
expect_exit(0 --ch 0 --no --par 3 --out "${out}")
expect_size(3)
expect_usage_error("option '--a' is ambiguous; possibilities: '--audio' '--adversarial'"
                   --a mpeg -o "${out}")
expect_exit(0 --adversarial cut-in-payload --seed 7 -o "${out}")
expect_size(200000)

# "-" is standard output, a file (which the generator seeks in) or a pipe
# (which it cannot seek in): the same bytes as a file.
expect_exit(0 --seed 3 --chunks 2 --partial 100 -o "${out}")
file(SHA256 "${out}" fileHash)
foreach(piped OFF ON)
  set(pipe "")
  if(piped)
    set(pipe COMMAND cat)
  endif()
  execute_process(COMMAND "${TOOL}" --seed 3 --chunks 2 --partial 100 -o - ${pipe}
                  OUTPUT_FILE "${out}.stdout" RESULT_VARIABLE result ERROR_VARIABLE stderr)
  file(SHA256 "${out}.stdout" stdoutHash)
  if(NOT result EQUAL 0 OR NOT stderr STREQUAL "" OR NOT stdoutHash STREQUAL fileHash)
    list(APPEND failures "-o - (piped: ${piped}): exit ${result}, ${stderr}, not the file's bytes")
  endif()
endforeach()
file(REMOVE "${out}.stdout")

expect_exit(0 --version)
if(NOT stdout MATCHES "^ravelin-genstream \\(Ravelin\\) [0-9]+\\.[0-9]+\n")
  list(APPEND failures "--version prints '${stdout}'")
endif()

# A failed open or write says which and why.
foreach(case "${WORK}/no such folder/stream.ty|cannot open output file ${WORK}/no such folder/stream.ty: No such file or directory"
             "/dev/full|write error: /dev/full: No space left on device")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 target)
  list(GET case 1 message)
  expect_exit(1 --chunks 1 -o "${target}")
  if(NOT stderr STREQUAL "ravelin-genstream: ${message}\n")
    list(APPEND failures "-o ${target}: the error reads '${stderr}'")
  endif()
endforeach()

file(REMOVE "${out}")
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
