# One place for the warnings, the language level and the sanitizers of every target.
function(ansicomic_set_options target)
  target_compile_features(${target} PRIVATE cxx_std_20)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion)
  if(EMSCRIPTEN)
    # The console ends the program by throwing; WebAssembly builds leave catching out otherwise.
    target_compile_options(${target} PRIVATE -fexceptions)
    target_link_options(${target} PRIVATE -fexceptions)
  endif()
  if(ANSICOMIC_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(ANSICOMIC_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=${ANSICOMIC_SANITIZE} -fno-omit-frame-pointer
                                             -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=${ANSICOMIC_SANITIZE})
  endif()
endfunction()
