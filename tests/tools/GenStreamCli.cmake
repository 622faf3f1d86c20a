# Runs ravelin-genstream with a table of command lines and checks the exit
# codes (0 written, 1 cannot write, 2 bad options) and what it wrote.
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

# Bad options.
expect_exit(2)
expect_exit(2 --output)
expect_exit(2 --bogus -o "${out}")
expect_exit(2 --seed -1 -o "${out}")
expect_exit(2 --seed 0x -o "${out}")
expect_exit(2 --chunks 3x -o "${out}")
expect_exit(2 --chunks -1 -o "${out}")
expect_exit(2 --partial 131072 -o "${out}")
expect_exit(2 --audio dts -o "${out}")
expect_exit(2 --adversarial nothing -o "${out}")
expect_exit(2 --adversarial empty-table --chunks 2 -o "${out}")

# A master chunk, two media chunks and 1000 bytes of a third.
expect_exit(0 --seed 0xFFFFFFFFFFFFFFFF --chunks 2 --partial 1000 -o "${out}")
expect_size(394216)
expect_exit(0 --chunks 0 --no-master --partial 3 --output "${out}")
expect_size(3)
expect_exit(0 --adversarial cut-in-payload --seed 7 -o "${out}")
expect_size(200000)

expect_exit(1 --chunks 1 -o "${WORK}/no such folder/stream.ty")

file(REMOVE "${out}")
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
