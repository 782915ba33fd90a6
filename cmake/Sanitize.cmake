# VELMOR_SANITIZE=ON: the host build (core, unit tests, host tools) under
# AddressSanitizer and UndefinedBehaviorSanitizer. Any report ends the
# program with a failure: nothing is only logged.
option(VELMOR_SANITIZE "Build the host programs with ASan and UBSan" OFF)
if(VELMOR_SANITIZE)
  set(velmor_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all)
  add_compile_options(${velmor_sanitizers} -fno-omit-frame-pointer)
  add_link_options(${velmor_sanitizers})
  # Every program made after this links the sanitizers' default settings.
  add_library(velmor_sanitizer_options OBJECT ${CMAKE_SOURCE_DIR}/tests/sanitize/SanitizerOptions.cpp)
  link_libraries(velmor_sanitizer_options)
endif()
