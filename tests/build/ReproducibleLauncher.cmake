# cmake -P ReproducibleLauncher.cmake REFERENCE_EXE BINARY_DIR SOURCE_DIR
#       GENERATOR MAKE_PROGRAM CONFIGURE_ARGS...
# Builds the launcher alone from scratch in BINARY_DIR with the given
# configure arguments and fails unless the result equals REFERENCE_EXE byte
# for byte.
if(CMAKE_ARGC LESS 9)
  message(FATAL_ERROR "usage: cmake -P ReproducibleLauncher.cmake REFERENCE_EXE BINARY_DIR SOURCE_DIR GENERATOR MAKE_PROGRAM CONFIGURE_ARGS...")
endif()
set(reference ${CMAKE_ARGV3})
set(binary_dir ${CMAKE_ARGV4})
set(source_dir ${CMAKE_ARGV5})
set(generator ${CMAKE_ARGV6})
set(make_program ${CMAKE_ARGV7})
set(configure_args)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 8 ${last})
  list(APPEND configure_args "${CMAKE_ARGV${i}}")
endforeach()

if(NOT EXISTS ${reference})
  message(FATAL_ERROR "${reference} does not exist: build first")
endif()

file(REMOVE_RECURSE ${binary_dir})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${source_dir} -B ${binary_dir} -G ${generator}
          -DCMAKE_MAKE_PROGRAM=${make_program} ${configure_args}
          -DVELMOR_WINDOWS_BIN_DIR=${binary_dir}/bin
  OUTPUT_QUIET
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${binary_dir} --target VelmorLauncher
  OUTPUT_QUIET
  COMMAND_ERROR_IS_FATAL ANY)

set(again ${binary_dir}/bin/VelmorLauncher.exe)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${reference} ${again} RESULT_VARIABLE differ)
if(differ)
  # The first differing bytes (offsets counted from 1, values in octal).
  execute_process(COMMAND cmp -l ${reference} ${again} OUTPUT_VARIABLE bytes ERROR_VARIABLE bytes)
  string(REGEX MATCHALL "[^\n]+" bytes "${bytes}")
  list(SUBLIST bytes 0 12 bytes)
  list(JOIN bytes "\n" bytes)
  message(FATAL_ERROR "The launcher built again in ${binary_dir} differs from ${reference}:\n${bytes}")
endif()
file(REMOVE_RECURSE ${binary_dir})
message(STATUS "${again} equals ${reference}")
