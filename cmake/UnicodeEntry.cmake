# velmor_unicode_entry(TARGET): TARGET's entry is wmain or wWinMain, whose
# start-up code MinGW-w64 links only when told so. The compile side needs
# nothing: the whole build defines UNICODE.
function(velmor_unicode_entry target)
  target_link_options(${target} PRIVATE -municode)
endfunction()
